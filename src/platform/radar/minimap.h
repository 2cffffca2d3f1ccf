#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace radar {

// One marker as the minimap shows it, seen from the player: x to the
// player's right, y ahead (or world east and north when the map does not
// turn with the player).
struct Blip {
    engine::GameObject* object = nullptr; // the marker
    engine::Vec2 offset;                  // metres from the player
    engine::Vec2 mapPosition;             // offset / range, pulled in to the unit circle
    float distance = 0;                   // metres, on the ground plane
    bool inRange = false;                 // distance <= range; others sit on the rim
};

// The radar minimap: where the markers (checkpoints, the destination) lie
// around the player, within `range` metres. Distances are on the ground
// plane (x and z); height is ignored.
class MinimapController : public engine::Component {
    CONVOY_COMPONENT(MinimapController)

public:
    // Configured fields
    engine::Ref<engine::GameObject> player; // also set by code when the player's vehicle is chosen
    float range = 100.0f;                   // metres from the centre to the rim
    std::vector<engine::Ref<engine::GameObject>> markers;
    bool rotateWithPlayer = true;           // the player's heading points up on the map
    // The way to go: the object's children, in order, are the route's points
    // (also set by code when the level is known); none: no route is drawn.
    engine::Ref<engine::GameObject> route;

    // The minimap of the loaded scene: the last one to wake, else the first
    // found among loaded objects (inactive included), else null.
    static MinimapController* instance(engine::Engine& engine);

    void setPlayer(engine::GameObject* p) { player = engine::Ref<engine::GameObject>(p); }
    // The player's heading in degrees, 0 along world +z, 90 along +x.
    float playerHeading() const;
    // Active, live markers, in list order; empty without a player.
    std::vector<Blip> blips() const;
    // The route still ahead, in the map's frame (metres from the player, x
    // to the right, y ahead, as Blip::offset): from the point of the route
    // nearest to the player on to its end. Empty without a player or a route
    // of at least two points.
    std::vector<engine::Vec2> routeAhead() const;

    void Awake() override;
    void OnDestroy() override;
};

void registerTypes();

} // namespace radar
