#include "game/game.h"

#include <vector>

#include "core/prefs.h"
#include "core/register.h"
#include "cutscenes/register.h"
#include "gameplay/autopilot.h"
#include "gameplay/play_ui.h"
#include "gameplay/register.h"
#include "options/register.h"
#include "options/sound_settings.h"
#include "game/demo/demo.h"
#include "platform/ads/ads_runtime.h"
#include "platform/engine/animation.h"
#include "platform/engine/builtin_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/motion/continuous_rotation.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/physics/world.h"
#include "platform/radar/minimap.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/vehicle.h"
#include "platform/web/image.h"
#include "platform/web/web_runtime.h"
#include "scene_menus/register.h"
#include "screens/register.h"
#include "services/register.h"

namespace game {

void registerTypes() {
    engine::registerBuiltinTypes();
    tween::registerTypes();
    paths::registerTypes();
    radar::registerTypes();
    motion::registerTypes();
    physics::registerTypes();
    vehicle::registerTypes();
    demo::registerDemoTypes();
    core::registerTypes();
    screens::registerTypes();
    services::registerTypes();
    gameplay::registerTypes();
    cutscenes::registerTypes();
    scene_menus::registerTypes();
    options::registerTypes();
}

namespace {
// Keeps the per-run systems alive together.
struct Systems {
    std::vector<std::shared_ptr<void>> parts;
};
} // namespace

// The per-run systems, each a service of `e`. Hooks of one frame phase run in
// the order they are added, so the order below is the order within each
// phase (pinned by the frame-systems test):
//   Input       ad networks, downloads, saved volumes  (a window's input and frame-time reset follow, added when it joins)
//   Tweens      tweens
//   Animation   animation
//   Present     (a window's drawing and audio, then its frame times)
//   EndOfFrame  saving notice           (a scripted window's events follow)
// Physics is not a hook: the engine steps it in its fixed ticks, after the
// components' FixedUpdate. The autopilot maker has no hook: the runner calls it.
std::shared_ptr<void> installSystems(engine::Engine& e) {
    auto systems = std::make_shared<Systems>();
    gameplay::installAutopilot(e);
    systems->parts.push_back(tween::install(e));
    engine::installAnimationSystem(e);
    systems->parts.push_back(physics::install(e));
    systems->parts.push_back(ads::install(e));
    systems->parts.push_back(web::install(e));
    options::followSavedVolumes(e);
    prefs::watchSaving(e);
    // Driving input moves a vehicle only while a mission is being driven
    // (and anywhere outside a mission).
    engine::Engine* self = &e;
    e.input().setDriveGate([self] {
        const PlayUI* ui = PlayUI::instance(*self);
        return !ui || ui->drivingAllowed();
    });
    e.resources().setImageDecoder([](const std::string& bytes, std::string* error) {
        return web::decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
    });
    return systems;
}

} // namespace game
