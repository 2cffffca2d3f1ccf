#pragma once

#include <string>

// The game's view of the save store: read with a default, write, flush,
// delete all. Without a store (a unit test that set none) reads give their
// default and writes are dropped with a warning.
namespace prefs {

int getInt(const std::string& key, int defaultValue = 0);
void setInt(const std::string& key, int value);
void save();
void deleteAll();

} // namespace prefs
