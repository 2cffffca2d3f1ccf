#pragma once

#include <string>

// Every key the game keeps in the save store, in one place. Values are 32-bit
// integers; each read names its default.
namespace keys {

// One-scene menu flow
inline constexpr const char* kCurrency = "RIRA_Curreny";     // balance; an absent balance is granted 2000 at start
inline constexpr const char* kIsLockedSuffix = "_isLocked";   // baseName + suffix: 0 = bought / unlocked
inline constexpr const char* kEarnedStarsSuffix = "_earnedStars";
inline constexpr const char* kUpgradeCount = "_UpgradeCount"; // a whole key, never prefixed
inline constexpr const char* kConsent = "GDPR_Consent";       // 1 = the player agreed

// Shared by both flows, with different codes
inline constexpr const char* kControlSelection = "ControlSelection";

// 1 = the settings panel chose the joystick (saved as "ControlSelection" 2)
inline constexpr const char* kJoystickChosen = "JoystickChosen";

// Scene-per-menu flow and the mission scene
inline constexpr const char* kCash = "Cash";
inline constexpr const char* kSelectedTruck = "SelectedTruck";
inline constexpr const char* kLevelSelected = "LevelSelected";
inline constexpr const char* kLevelPlayed = "LevelPlayed";
// "Truck" + 1-based number: 1 = owned
inline std::string truckOwned(int oneBasedNumber) { return "Truck" + std::to_string(oneBasedNumber); }

// The picture: 0 = the default, 1 = the lighter one for slow devices
inline constexpr const char* kGraphicsQuality = "GraphicsQuality";

// Sound: the music's and the other sounds' volume in steps of a tenth, 0..10
// (absent: 10, full volume)
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kSoundVolume = "SoundVolume";
inline constexpr int kVolumeSteps = 10;

// Mission records, per level (0-based index; the key carries the 1-based
// number): the seconds the fastest win took, and the most stars a win earned
// (1..3). Absent until the level is first won.
inline std::string bestTime(int levelIndex) { return "BestTime" + std::to_string(levelIndex + 1); }
inline std::string bestStars(int levelIndex) { return "BestStars" + std::to_string(levelIndex + 1); }

// Rating prompt
inline constexpr const char* kRateCount = "RateCount";
inline constexpr const char* kRateStatus = "RateStatus";

inline std::string isLocked(const std::string& baseName) { return baseName + kIsLockedSuffix; }

// Whether the store holds `key` at all: for the few defaults that are
// granted only once (a saved value that equals the default is still the
// player's). False without a store.
bool isSaved(const std::string& key);
inline std::string earnedStars(const std::string& baseName) { return baseName + kEarnedStarsSuffix; }

} // namespace keys
