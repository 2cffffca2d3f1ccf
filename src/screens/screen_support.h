#pragma once

#include <string>
#include <string_view>

#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

class GameManager;

// Small pieces the screens of the one-scene menu flow share.
namespace screens {

// The object at `path` ("Level3/Stars/Star2"), whose first step may be any
// object in the scene: active objects only, like every look-up by path the
// screens make. Null when there is none.
engine::GameObject* findActiveByPath(engine::Engine& engine, std::string_view path);

// Null-safe shorthands for configured references that may be left empty.
void setActive(const engine::Ref<engine::GameObject>& obj, bool active);
void setText(const engine::Ref<engine::Text>& text, const std::string& value);

// The game state for a screen's per-frame check: null when there is none,
// warning once per screen (through `warned`) instead of every frame.
GameManager* gameStateFor(engine::Engine& engine, const std::string& screen, bool& warned);

} // namespace screens
