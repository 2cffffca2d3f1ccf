/*
 * Flips a saved setting and shows it: Toggle() writes the new value, then show() reads it back for
 * the label.
 */
#include "scene_menus/graphics_toggle.h"

#include "core/prefs.h"
#include "core/saved_keys.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(GraphicsToggle) {
    r.field("label", &GraphicsToggle::label).method("Toggle", &GraphicsToggle::Toggle);
}

void GraphicsToggle::Start() { show(); }

void GraphicsToggle::Toggle() {
    // A stored value other than 1 counts as 0 and becomes 1.
    prefs::setInt(keys::kGraphicsQuality, prefs::getInt(keys::kGraphicsQuality) == 1 ? 0 : 1);
    show();
}

void GraphicsToggle::show() {
    if (engine::Text* t = label.get())
        t->text = prefs::getInt(keys::kGraphicsQuality) == 1 ? "Graphics: Fast" : "Graphics: Sharp";
}
