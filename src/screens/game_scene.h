/*
 * Defines the menu flow's screens and how they are read from and written to JSON. The FieldCodec
 * specialization connects the enum to the engine's field system and passes the name table to a
 * codec template that other enums can use with a table of their own.
 */
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "platform/engine/reflection.h"

// The screens of the one-scene menu flow.
enum class GameScene : std::int32_t {
    // The numbers may stand in scene files, so changing one would alter what those files mean.
    GDPR = 0,
    MAINMENU = 1,
    SELECTION = 2,
    MAP = 3,
    LOADING = 4,
};

const char* gameSceneName(GameScene scene); // "GDPR", ..., "?" for a value outside the five

namespace screens {
// Scene files and scripts write these enums by name ("MAP") or by number (3).
template <class E, std::size_t N>
struct NameOrNumberCodec {
    // A value without a table entry is written as its number, and fromJson takes numbers as they
    // come, so 7 survives a round trip.
    static engine::Json toJson(E v, const std::pair<E, const char*> (&names)[N]) {
        for (const auto& [e, n] : names)
            if (e == v) return n;
        return static_cast<int>(v);
    }
    static E fromJson(const engine::Json& j, const engine::RefResolver& r, const char* typeName,
                      const std::pair<E, const char*> (&names)[N]) {
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            // Collects the names tried so far; it is complete only once every one has failed,
            // which is when the error message needs it.
            std::string known;
            for (const auto& [e, n] : names) {
                if (s == n) return e;
                known += (known.empty() ? "" : ", ") + std::string(n);
            }
            throw engine::FieldError("unknown " + std::string(typeName) + " \"" + s + "\" (" + known + ")");
        }
        return static_cast<E>(engine::FieldCodec<int>::fromJson(j, r));
    }
};

// A new screen needs an entry here, or its name is rejected on reading.
inline constexpr std::pair<GameScene, const char*> kGameSceneNames[] = {
    {GameScene::GDPR, "GDPR"}, {GameScene::MAINMENU, "MAINMENU"}, {GameScene::SELECTION, "SELECTION"},
    {GameScene::MAP, "MAP"},   {GameScene::LOADING, "LOADING"},
};
} // namespace screens

namespace engine {
template <>
struct FieldCodec<GameScene> {
    static constexpr const char* name = "game scene";
    using Codec = screens::NameOrNumberCodec<GameScene, std::size(screens::kGameSceneNames)>;
    static Json toJson(GameScene v) { return Codec::toJson(v, screens::kGameSceneNames); }
    static GameScene fromJson(const Json& j, const RefResolver& r) {
        return Codec::fromJson(j, r, name, screens::kGameSceneNames);
    }
};
} // namespace engine
