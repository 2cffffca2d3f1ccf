// The shipped scenes laid out as the window lays them out, at 16:9, 4:3 and
// 20:9, with and without the top banner: no button and no text is covered by
// the banner or cut off by the screen's edge, the outcome panels hold their
// buttons, and no on-screen driving control meets a keypad button. The scenes are played by scripts through the headless
// runner; each `screenshot NAME` line is a point where the layout is checked.
// In the mission's standard view (the driving camera settled behind the
// vehicle) the speedometer leaves the vehicle's picture free.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/backend/drive_controls.h"
#include "platform/backend/pointer_routing.h"
#include "platform/backend/render_math.h"
#include "platform/backend/ui_layout.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/runner/runner.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/follow_camera.h"

namespace {

using backend::SafeArea;
using backend::UiElement;
using backend::UiFrame;
using engine::Rect;
using engine::Vec2;

// Layout works in fractions, so edges meant to meet can differ by a rounding error. Both rectangle
// tests below lean the lenient way by this amount: overlaps needs more than this, and inside
// forgives up to this.
constexpr float kSlack = 0.5f; // window pixels

struct Screen {
    const char* name;
    Vec2 pixels;
};
// The same scene state is laid out for each of these sizes, so adding a screen here checks it at
// every checkpoint without playing the scripts again.
const Screen kScreens[] = {{"16:9", {1280, 720}}, {"4:3", {1024, 768}}, {"20:9", {1600, 720}}};

// Names are put in front while walking up to the root, giving paths such as /Canvas/GameOverPanel,
// the form that play passes to buttonsOutside.
std::string pathOf(const engine::GameObject& o) {
    std::string p;
    for (const engine::GameObject* q = &o; q; q = q->parent()) p = "/" + q->name() + p;
    return p;
}

// True only when the rectangles share more than the slack on both axes. Edges that just touch
// don't count: with a ending at x = 100.4 and b starting at 100, there is no overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x + a.width > b.x + kSlack && b.x + b.width > a.x + kSlack && a.y + a.height > b.y + kSlack &&
           b.y + b.height > a.y + kSlack;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// What a player reads or presses: buttons, and texts that show something.
bool mustBeClear(const UiElement& e) {
    // A button counts even when it has no text, as it can still be pressed.
    if (e.button) return true;
    // Blank strings and text faded to nearly nothing are ignored, since covering them hides
    // nothing from the player.
    return e.text && e.text->text.find_first_not_of(" \t\r\n") != std::string::npos && e.text->color.a > 0.01f;
}

// Every fault of one laid-out frame, one line each.
std::vector<std::string> faults(const UiFrame& frame, Vec2 window, const Rect* banner) {
    // The banner is null when none is shown, and then only the screen's edge is checked. One
    // element can add two lines, one for each kind of fault.
    std::vector<std::string> out;
    const Rect screen{0, 0, window.x, window.y};
    for (const auto& e : frame.elements) {
        if (!mustBeClear(e)) continue;
        const Rect r = backend::windowBounds(e);
        // Parked wholly off the screen (the level map's later pages) is not cut off.
        if (!overlaps(r, screen)) continue;
        std::ostringstream where;
        where << pathOf(*e.object) << " [" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "]";
        if (!inside(r, screen)) out.push_back(where.str() + " is cut off by the screen's edge");
        if (banner && overlaps(r, *banner)) out.push_back(where.str() + " lies under the banner");
    }
    return out;
}

// The buttons of a shown panel lie inside the panel's picture.
std::vector<std::string> buttonsOutside(const UiFrame& frame, const std::string& panelPath) {
    std::vector<std::string> out;
    const UiElement* panel = nullptr;
    for (const auto& e : frame.elements)
        if (pathOf(*e.object) == panelPath) panel = &e;
    // A missing panel is itself a fault. With an empty result, a checkpoint whose panel never
    // opened would pass unnoticed.
    if (!panel) return {panelPath + " is not shown"};
    const Rect p = backend::windowBounds(*panel);
    // The slash after the panel's path limits this to its descendants; a sibling whose name merely
    // starts the same way is not matched.
    for (const auto& e : frame.elements)
        if (e.button && pathOf(*e.object).starts_with(panelPath + "/") && !inside(backend::windowBounds(e), p))
            out.push_back(pathOf(*e.object) + " sticks out of " + panelPath);
    return out;
}

// The driving controls of every mode, laid out as the window lays them out,
// meet no button of the panel: a press meant for the one must never be
// taken for the other, even if the controls showed with the panel.
std::vector<std::string> controlsOver(const UiFrame& frame, Vec2 window, const SafeArea& safe,
                                      const std::string& panelPath) {
    std::vector<std::string> out;
    const char* names[] = {"arrows", "steering wheel", "joystick"};
    const backend::ControlMode modes[] = {backend::ControlMode::TouchButtons, backend::ControlMode::SteeringWheel,
                                          backend::ControlMode::Joystick};
    for (std::size_t m = 0; m < std::size(modes); ++m) {
        backend::OnScreenControls controls;
        controls.setMode(modes[m]);
        const Rect area = backend::controlsArea(window, safe);
        controls.layout({area.width, area.height});
        for (const Rect& r : controls.touchAreas()) {
            const Rect pad = backend::controlsToWindow(r, window, safe);
            for (const auto& e : frame.elements)
                if (e.button && pathOf(*e.object).starts_with(panelPath + "/") && overlaps(pad, backend::windowBounds(e)))
                    out.push_back(pathOf(*e.object) + " lies under the driving controls (" + names[m] + ")");
        }
    }
    return out;
}

// The player's vehicle as the active camera shows it: the screen rectangle (window
// pixels, y up) round its body box, from the ground to its roof. Empty without one.
std::optional<Rect> vehicleOnScreen(engine::Engine& e, Vec2 window) {
    const vehicle::FollowCamera* follow = vehicle::FollowCamera::instance(e);
    const vehicle::CarController* car = follow ? follow->playerCar.get() : nullptr;
    const engine::Camera* camera = engine::Camera::active(e);
    if (!car || !camera) return std::nullopt;
    const engine::Transform& eye = camera->gameObject().transform();
    const backend::Mat4 vp = backend::Mat4::perspective(camera->fieldOfView, window.x / window.y, camera->nearPlane,
                                                        camera->farPlane) *
                             backend::Mat4::view(eye.position(), eye.rotation());
    const engine::Vec3 size = car->chassisSize, centre = car->chassisCenter;
    const float top = centre.y + size.y / 2;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int k = 0; k < 8; ++k) {
        const engine::Vec3 local{centre.x + ((k & 1) ? 0.5f : -0.5f) * size.x, (k & 2) ? top : 0.0f,
                                 centre.z + ((k & 4) ? 0.5f : -0.5f) * size.z};
        const engine::Vec3 w = car->transform().position() + car->transform().rotation().rotate(local);
        const float cw = vp.at(3, 0) * w.x + vp.at(3, 1) * w.y + vp.at(3, 2) * w.z + vp.at(3, 3);
        if (cw <= 1e-3f) return Rect{0, 0, window.x, window.y}; // a corner behind the eye: it fills the view
        const engine::Vec3 ndc = vp.transformPoint(w) * (1.0f / cw);
        const float px = (ndc.x + 1) / 2 * window.x, py = (ndc.y + 1) / 2 * window.y;
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The speedometer and the vehicle's picture do not meet.
std::vector<std::string> speedometerOverVehicle(engine::Engine& e, const UiFrame& frame, Vec2 window) {
    const std::optional<Rect> body = vehicleOnScreen(e, window);
    if (!body) return {"no player vehicle in view"};
    for (const auto& el : frame.elements)
        if (pathOf(*el.object) == "/Canvas/PlayPanel/Speedometer/Dial") {
            const Rect r = backend::windowBounds(el);
            if (!overlaps(r, *body)) return {};
            std::ostringstream out;
            out << "the speedometer [" << r.x << ", " << r.y << ", " << r.width << " x " << r.height
                << "] covers the vehicle [" << body->x << ", " << body->y << ", " << body->width << " x "
                << body->height << "]";
            return {out.str()};
        }
    return {"the speedometer is not shown"};
}

// One screenshot line of a script, with the faults of all its layouts together. No faults means
// that the checkpoint passes.
struct Checkpoint {
    std::string name;
    std::vector<std::string> faults;
};

// Plays `script`, checking the layout at each of its screenshots.
std::vector<Checkpoint> play(const std::string& name, const std::string& script, int& exitCode) {
    const auto dir = std::filesystem::temp_directory_path() / ("convoy-layout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / (name + ".scn");
    std::ofstream(file) << script;

    std::vector<Checkpoint> seen;
    runner::Options o;
    o.headless = true;
    o.script = file;
    o.prefs = dir / (name + ".sqlite3");
    o.game = {game::registerTypes, game::installSystems};
    o.screenshot = [&](engine::Engine& e, const std::filesystem::path& shot) {
        Checkpoint c{shot.string(), {}};
        const std::string outcome = shot.string() == "complete" ? "/Canvas/LevelCompletedPanel"
                                    : shot.string() == "failed" ? "/Canvas/GameOverPanel"
                                                                : "";
        for (const auto& s : kScreens)
            for (bool banner : {false, true}) {
                const SafeArea safe = backend::safeAreaFor(s.pixels, banner, false);
                const Rect strip = backend::bannerStrip(s.pixels, true);
                const UiFrame frame = backend::layoutInterface(e, s.pixels, safe);
                const std::string at = std::string(" at ") + s.name + (banner ? " with the banner" : "");
                for (const auto& f : faults(frame, s.pixels, banner ? &strip : nullptr)) c.faults.push_back(f + at);
                if (!outcome.empty())
                    for (const auto& f : buttonsOutside(frame, outcome)) c.faults.push_back(f + at);
                if (shot.string() == "driving" || shot.string().starts_with("standard-view"))
                    for (const auto& f : speedometerOverVehicle(e, frame, s.pixels)) c.faults.push_back(f + at);
                if (shot.string() == "keypad")
                    for (const auto& f : controlsOver(frame, s.pixels, safe, "/Canvas/DialoguePanel"))
                        c.faults.push_back(f + at);
            }
        seen.push_back(std::move(c));
    };
    std::ostringstream log, err;
    exitCode = runner::runScript(o, log, err);
    if (exitCode != runner::kExitPassed) ADD_FAILURE() << name << ": the script failed\n" << err.str();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return seen;
}

void expectClear(const std::string& name, const std::string& script, std::size_t checkpoints) {
    int rc = 0;
    const auto seen = play(name, script, rc);
    // The count guards against a script that ends early: checkpoints never reached have no faults
    // to show. The exit code needs no check here, as play has already reported it.
    EXPECT_EQ(seen.size(), checkpoints) << name << ": not every checkpoint was reached";
    for (const auto& c : seen) {
        std::string all;
        for (const auto& f : c.faults) all += "  " + f + "\n";
        EXPECT_TRUE(c.faults.empty()) << name << " / " << c.name << ":\n" << all;
    }
}

TEST(SceneLayout, MenusOfTheScenePerMenuFlow) {
    // The script steps through the three menu scenes, and the last argument must match its number
    // of screenshot lines. On the last one, level pages moved wholly off the screen are passed
    // over by faults.
    expectClear("menus", R"(prefs clear
prefs set Cash 3
start MainMenu
wait 2.5
screenshot title
click Trucks
wait 2.5
expect scene TruckSelection
screenshot garage
click RightButtonClicked
frames 2
screenshot garage-locked
click onClickControlButton
wait 1
screenshot garage-controls
start LevelSelection
wait 2.5
screenshot levels
click onClickLeftButton
wait 1.5
screenshot levels-next-page
)",
                6);
}

TEST(SceneLayout, TheMissionFromStoryToOutcome) {
    // GamePlay is started twice because one run can end in only one outcome. Both endings are
    // called directly on PlayUI, so the test doesn't depend on driving the mission.
    expectClear("mission", R"(prefs clear
prefs set LevelSelected 0
prefs set SelectedTruck 0
start GamePlay
until active /Levels/Level1/CutScene/UI/SkipButton within 30
screenshot story
click OnClickSkipButton
until active /Canvas/ObjectivePanel within 60
wait 2.2
screenshot objective
click onClickDriveButton
wait 1
screenshot driving
call PlayUI.showDialoguePanel
wait 0.6
screenshot keypad
call PlayUI.closeDialoguePanel
wait 0.6
click onClickPauseButton
wait 1
screenshot paused
click onClickResumeButton
wait 0.5
call PlayUI.LevelComplete
wait 2
screenshot complete
start GamePlay
until active /Levels/Level1/CutScene/UI/SkipButton within 30
click OnClickSkipButton
until active /Canvas/ObjectivePanel within 60
wait 2.2
click onClickDriveButton
wait 0.5
call PlayUI.GameOver
wait 2
screenshot failed
)",
                7);
}

TEST(SceneLayout, TheSpeedometerLeavesEveryVehicleFree) {
    std::string script = "prefs clear\nprefs set LevelSelected 0\n";
    for (int v = 0; v < 5; ++v)
        script += "prefs set SelectedTruck " + std::to_string(v) +
                  "\nstart GamePlay\nwait 3.3\nclick OnClickSkipButton\nuntil active /Canvas/ObjectivePanel within 8\n"
                  "click onClickDriveButton\nwait 1.5\nscreenshot standard-view-" + std::to_string(v) + "\n";
    expectClear("speedometer", script, 5);
}

TEST(SceneLayout, ScreensOfTheOneSceneFlow) {
    // The left arrow undoes the right one, so play goes on from the vehicle first shown and not
    // from the locked one. The same button name is clicked on several screens, which makes the
    // order of these steps matter.
    expectClear("showroom", R"(prefs clear
start Showroom
wait 1.5
screenshot consent
click OnIAgreeButtonClicked
wait 3.2
screenshot main
click OnPlayButtonClicked
wait 1
screenshot selection
click OnRightArrowButtonClicked
frames 2
screenshot selection-locked
click OnLeftArrowButtonClicked
click OnPlayButtonClicked
wait 1
screenshot map
click OnPlayButtonClicked
frames 2
screenshot loading
)",
                6);
}

} // namespace
