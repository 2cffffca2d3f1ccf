#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

class AdsSDKManager;

// What the three scene menus share: the advertising on entry, opening the
// configured web pages, and the back key's log line.
namespace scene_menus {

// Seconds after a menu's first frame at which it asks for an interstitial.
inline constexpr double kInterstitialDelay = 3.0;

inline constexpr const char* kBackKeyLine = "Escape button pressed and game is quit ";

// The live ad manager among the loaded objects, or null when no scene holds one.
AdsSDKManager* liveAdManager(engine::Engine& engine);

// The menus' ad routine: waits `delay` seconds of game time, then asks the
// live ad manager for an interstitial; without one it does nothing.
engine::Routine interstitialAfter(engine::Engine& engine, double delay);
// Starts it on `owner` (it stops with the owner's object).
void startAdRoutine(engine::Component& owner, double delay = kInterstitialDelay);

// Asks the live ad manager, if there is one, for a banner at the top.
void requestTopBanner(engine::Engine& engine);

// The element at `i`, or `fallback` when the list is too short.
template <class T>
T entry(const std::vector<T>& list, int i, T fallback) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : fallback;
}

} // namespace scene_menus
