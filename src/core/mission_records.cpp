/*
 * Reads and updates the best time and star count of each level through the preferences store.
 * saveWin() starts from read(), so damaged values are already repaired or dropped when the new win
 * is compared with them.
 */
#include "core/mission_records.h"

#include <algorithm>
#include <cstdio>

#include "core/prefs.h"
#include "core/saved_keys.h"

namespace records {

Record read(int levelIndex) {
    Record r;
    if (!keys::isSaved(keys::bestTime(levelIndex))) return r;
    const int seconds = prefs::getInt(keys::bestTime(levelIndex), -1);
    if (seconds < 0) return r;
    r.bestSeconds = seconds;
    // A saved time without a star key counts as one star.
    r.stars = std::clamp(prefs::getInt(keys::bestStars(levelIndex), 1), 1, 3);
    return r;
}

Win saveWin(int levelIndex, int seconds, int stars) {
    Win w;
    w.seconds = std::max(0, seconds);
    w.stars = std::clamp(stars, 1, 3);
    const Record before = read(levelIndex);
    w.firstWin = !before.won();
    // Time and stars improve independently. After a record of 95 s with 2 stars, a win in 90 s
    // with 1 star is a new best, gives 90 s and 2 stars, and writes only the time.
    w.newBest = before.won() && w.seconds < before.bestSeconds;
    w.best.bestSeconds = before.won() ? std::min(before.bestSeconds, w.seconds) : w.seconds;
    w.best.stars = std::max(before.stars, w.stars);
    if (w.best.bestSeconds != before.bestSeconds) prefs::setInt(keys::bestTime(levelIndex), w.best.bestSeconds);
    if (w.best.stars != before.stars) prefs::setInt(keys::bestStars(levelIndex), w.best.stars);
    return w;
}

int starsFor(int timeLeft, int twoStarsLeft, int threeStarsLeft) {
    if (timeLeft >= threeStarsLeft) return 3;
    if (timeLeft >= twoStarsLeft) return 2;
    return 1;
}

std::string clock(int seconds) {
    seconds = std::max(0, seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

} // namespace records
