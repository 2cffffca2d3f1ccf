/*
 * Turns a won mission into a saved record and shows it on the completion panel. recordWin works
 * out the star thresholds, has the records code save the win, then fills the texts and star images
 * from the returned result.
 */
#include "gameplay/mission_record.h"

#include <cmath>

#include "core/mission_records.h"
#include "gameplay/level_info.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(MissionRecord) {
    r.field("timeText", &MissionRecord::timeText)
        .field("bestText", &MissionRecord::bestText)
        .field("recordText", &MissionRecord::recordText)
        .field("stars", &MissionRecord::stars)
        .field("earnedColor", &MissionRecord::earnedColor)
        .field("unearnedColor", &MissionRecord::unearnedColor)
        .state("seconds", &MissionRecord::seconds)
        .state("earned", &MissionRecord::earned);
}

namespace {

constexpr float kTwoStarsShare = 0.25f;
constexpr float kThreeStarsShare = 0.4f;

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->text = s;
}

} // namespace

void MissionRecord::recordWin(int levelIndex, int taken, int timeLeft, int limit, const LevelInfo* info) {
    // Thresholds are seconds left, rounded to the nearest second: a limit of 90 gives 22.5, so 23
    // for two stars, and 36 for three.
    int two = static_cast<int>(std::lround(static_cast<float>(limit) * kTwoStarsShare));
    int three = static_cast<int>(std::lround(static_cast<float>(limit) * kThreeStarsShare));
    // The level's own thresholds replace the shares only as a pair; a list with one entry is
    // ignored.
    if (info && info->starTimeLeft.size() >= 2) {
        two = info->starTimeLeft[0];
        three = info->starTimeLeft[1];
    }
    const records::Win win = records::saveWin(levelIndex, taken, records::starsFor(timeLeft, two, three));
    seconds = win.seconds;
    earned = win.stars;
    setText(timeText, "Time " + records::clock(win.seconds));
    setText(bestText, "Best " + records::clock(win.best.bestSeconds));
    // A first win takes precedence over a new best time.
    setText(recordText, win.firstWin ? "First win!" : win.newBest ? "New best time!" : "");
    // With two stars earned, images 0 and 1 get earnedColor and the rest unearnedColor.
    for (std::size_t k = 0; k < stars.size(); ++k)
        if (engine::Image* img = stars[k].get())
            img->color = static_cast<int>(k) < win.stars ? earnedColor : unearnedColor;
    engine().log().info("Mission record: level " + std::to_string(levelIndex + 1) + " won in " +
                        records::clock(win.seconds) + " with " + std::to_string(win.stars) + " star" +
                        (win.stars == 1 ? "" : "s") + (win.firstWin ? ", first win" : win.newBest ? ", new best" : ""));
}
