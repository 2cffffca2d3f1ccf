#pragma once

#include <string>

// The records a player keeps per mission level: the best time and the most
// stars. Stars are earned by the time left on the clock at the win: one for
// any win, two and three from the level's thresholds on.
namespace records {

struct Record {
    int bestSeconds = -1; // -1: never won
    int stars = 0;        // 0 when never won, else 1..3
    bool won() const { return bestSeconds >= 0; }
};

// The saved record of level `levelIndex`. A damaged value (a negative time,
// stars outside 1..3) reads as no record, or as the nearest star count.
Record read(int levelIndex);

struct Win {
    int seconds = 0;
    int stars = 1;
    bool firstWin = false; // no record before this win
    bool newBest = false;  // faster than the record before (a first win is not a new best)
    Record best;           // the record after this win
};

// Saves a win of `levelIndex` that took `seconds` and earned `stars`: the
// best time and the most stars are kept.
Win saveWin(int levelIndex, int seconds, int stars);

// 1..3 stars for `timeLeft` seconds: two from `twoStarsLeft`, three from
// `threeStarsLeft` (a threshold of 0 or less is always met).
int starsFor(int timeLeft, int twoStarsLeft, int threeStarsLeft);

// "mm:ss" (minutes beyond 99 are shown in full).
std::string clock(int seconds);

} // namespace records
