// Feeds arbitrary bytes to the scene loader's validation as the text of a
// scene file. Every field kind the loader knows is reachable through the
// engine's own components and the Probe below.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/builtin_types.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resource_codecs.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/ui.h"

namespace {

// The members cover numbers, text, flat and nested lists, vector and colour values, object and
// component references, templates, shared assets and a sprite. A field kind added to the loader
// needs a member here and a matching line in the reflection block below.
class FuzzProbe : public engine::Component {
    CONVOY_COMPONENT(FuzzProbe)
public:
    int count = 0;
    double precise = 0;
    std::string label;
    std::vector<std::string> codes;
    std::vector<std::vector<int>> grid;
    engine::Vec3 offset;
    engine::Color tint;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Text> caption;
    std::vector<engine::Ref<engine::GameObject>> stops;
    engine::TemplateRef screen;
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Texture> texture;
    engine::Sprite icon;
    int hits = 0;
    // The bodies are empty because only the signatures matter: no argument, an int, a string and a
    // float.
    void Hit() {}
    void HitWith(int) {}
    void Say(const std::string&) {}
    void Scale(float) {}
};

} // namespace

// The quoted names are what the reflection data knows the members by, so a member left out here
// cannot be named by a scene file. hits is registered through state() instead of field(), which
// gives the input a name of that second kind to try.
CONVOY_REFLECT(FuzzProbe) {
    r.field("count", &FuzzProbe::count)
        .field("precise", &FuzzProbe::precise)
        .field("label", &FuzzProbe::label)
        .field("codes", &FuzzProbe::codes)
        .field("grid", &FuzzProbe::grid)
        .field("offset", &FuzzProbe::offset)
        .field("tint", &FuzzProbe::tint)
        .field("target", &FuzzProbe::target)
        .field("caption", &FuzzProbe::caption)
        .field("stops", &FuzzProbe::stops)
        .field("screen", &FuzzProbe::screen)
        .field("material", &FuzzProbe::material)
        .field("texture", &FuzzProbe::texture)
        .field("icon", &FuzzProbe::icon)
        .state("hits", &FuzzProbe::hits)
        .method("Hit", &FuzzProbe::Hit)
        .method("HitWith", &FuzzProbe::HitWith)
        .method("Say", &FuzzProbe::Say)
        .method("Scale", &FuzzProbe::Scale);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs on the first input only, so the types are registered once per
    // process and stay registered for later inputs.
    static const bool registered = [] {
        engine::registerBuiltinTypes();
        engine::registerClasses<FuzzProbe>();
        return true;
    }();
    (void)registered;
    // No assets folder: only the file's own resources block resolves names.
    engine::Resources resources("/nonexistent/convoy-fuzz-assets");
    // A new string for each input keeps an earlier message from hiding a refusal that gives none.
    std::string error;
    // The length is passed along because the bytes have no terminating zero and may contain zeros
    // in the middle.
    const bool ok = engine::validateSceneText(std::string_view(reinterpret_cast<const char*>(data), size),
                                              "assets/scenes/Fuzz.json", error, &resources);
    if (!ok && error.empty()) __builtin_trap(); // a refusal always says why
    return 0;
}
