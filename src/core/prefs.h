#pragma once

#include <string>

namespace engine {
class Engine;
}

// The game's view of the save store: read with a default, write, flush,
// delete all. Without a store (a unit test that set none) reads give their
// default and writes are dropped with a warning.
namespace prefs {

int getInt(const std::string& key, int defaultValue = 0);
void setInt(const std::string& key, int value);
void save();
void deleteAll();
// The player won a mission or bought a vehicle: the platform is asked to keep
// the saves for good (the browser's persistent storage; once a run).
void progressMade();

// Keeps the player told about saving: while the engine's store cannot save
// progress (a full disk, a read-only folder, another game using the file) a
// lasting notice says so, and the log says why; the notice goes once saving
// works again.
void watchSaving(engine::Engine& e);
inline constexpr const char* kSavingNotice = "saving";

} // namespace prefs
