/*
 * Fills in the level map once, on Awake: a tile's index is passed to records::read, and the tile
 * then shows either its "Record" child or its "Caption". A tile with no object or no "Record"
 * child is skipped, caption included.
 */
#include "scene_menus/level_records.h"

#include <string>

#include "core/mission_records.h"
#include "platform/engine/object.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(LevelRecords) {
    r.field("tiles", &LevelRecords::tiles)
        .field("earnedColor", &LevelRecords::earnedColor)
        .field("unearnedColor", &LevelRecords::unearnedColor);
}

void LevelRecords::Awake() {
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        engine::GameObject* tile = tiles[k].get();
        engine::GameObject* shown = tile ? tile->findChild("Record") : nullptr;
        if (!shown) continue;
        const records::Record r = records::read(static_cast<int>(k));
        shown->setActive(r.won());
        if (engine::GameObject* caption = tile->findChild("Caption")) caption->setActive(!r.won());
        if (!r.won()) continue;
        // Star names count from 1 but s from 0: with r.stars at 2, "Star1" and "Star2" take
        // earnedColor and "Star3" takes unearnedColor.
        for (int s = 0; s < 3; ++s)
            if (engine::GameObject* star = shown->findChild("Star" + std::to_string(s + 1)))
                if (auto* img = star->getComponent<engine::Image>()) img->color = s < r.stars ? earnedColor : unearnedColor;
        if (engine::GameObject* best = shown->findChild("BestTime"))
            if (auto* text = best->getComponent<engine::Text>()) text->text = records::clock(r.bestSeconds);
    }
}
