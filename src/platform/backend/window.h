#pragma once

// The SDL2/OpenGL presentation backend: a window that draws the scene
// through the active camera with the interface on top, maps mouse, touch,
// keys and a game controller to presses, the back key and driving input,
// and plays sound through SDL2_mixer.
//
//   backend::WindowBackend window;
//   std::string error;
//   if (!window.open({}, error)) { ... }
//   window.attach(engine);          // input, drawing and sound join the frame
//   return window.runLoop(engine);  // real time until the window closes
//
// A scripted run drives frames itself: attach(), then engine.frame(dt) and
// pumpEvents() in turn; screenshot() saves what was drawn last.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/drive_controls.h"
#include "platform/backend/ui_layout.h"
#include "platform/engine/math.h"

namespace engine {
class Engine;
class GameObject;
}

namespace backend {

// How much picture the window draws. On a software rasterizer the 3D pass
// is drawn at a lower internal resolution chosen by measured frame time
// (Default: 0.6 to 1 of the window, Low: 0.5 to 0.7, and the radar's map
// redrawn less often); a graphics card always draws at full resolution.
enum class RenderQuality { Low, Default };

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Convoy";
    int multisamples = 4; // 0 or 1: none
    bool audio = true;    // false: sounds are recorded as in headless runs
    RenderQuality quality = RenderQuality::Default;
};

// The simulated ad networks' screen, as the game hands it over.
// What a banner or a card advertises: a made-up game of the studio, never an ad unit's id.
struct AdCreative {
    std::string title;   // the game's name
    std::string line;    // one sentence about it
    std::string picture; // a texture resource (16:9); none: a plain panel
    std::string action;  // the button's word
    std::string studio;
};

struct AdView {
    bool card = false;         // a full-screen ad is up
    std::string cardTitle;     // the kind of card: "Sponsored", "Rewarded video"
    AdCreative cardAd;
    double secondsShown = 0;
    double viewSeconds = 0;    // 0: unknown
    bool banner = false;
    bool bannerTop = false;     // where the newest banner shows
    bool bannerAtTop = false;   // some banner shows at the top
    bool bannerAtBottom = false; // some banner shows at the bottom
    AdCreative bannerAd;
};

struct RadarBlip {
    engine::Vec2 mapPosition; // on the unit disc, x right, y ahead
    bool inRange = true;
    engine::Color color{1.0f, 0.82f, 0.1f, 1};
};

// The minimap: where it sits and what it shows.
struct RadarView {
    bool show = false;
    engine::Vec3 playerPosition; // the world under the map's centre
    const engine::GameObject* player = nullptr; // the player's vehicle: the arrow, not a marker
    float heading = 0;           // degrees the map turns (0: north up)
    float range = 100;           // metres from the centre to the rim
    std::vector<RadarBlip> blips;
    // The route still ahead, on the map's scale (metres / range: the rim at
    // 1, x right, y ahead), drawn as a line clipped to the disc.
    std::vector<engine::Vec2> route;
    // Where it sits, in reference units of a screen 720 high (y up); a
    // negative centre puts it in the upper-right corner.
    engine::Vec2 centre{-1, -1};
    float radius = 95;
};

struct FrameTimes {
    double frameMs = 0;   // whole frame, wall clock
    double logicMs = 0;   // the engine's frame less drawing (and less physics when known)
    double physicsMs = -1; // -1: not reported
    double drawMs = 0;    // building and submitting the picture
    int drawCalls = 0;
    int renderers = 0, culled = 0, lights = 0;
};

class WindowBackend {
public:
    WindowBackend();
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Opens the window and its OpenGL 3.3 context. Returns false with a
    // reason (no display, no OpenGL 3.3) and leaves nothing open.
    bool open(const WindowOptions& options, std::string& error);
    void close();
    bool isOpen() const;

    // Joins the engine's frame: pointer presses and driving input in the
    // input phase, drawing and sound in the presentation phase. Installs the
    // SDL2_mixer sound backend, or keeps the recording one without a device.
    void attach(engine::Engine& engine);
    void detach();

    // Reads the window's events. False once the window is asked to close.
    bool pumpEvents();
    // Draws the scene through the active camera, then the interface, then
    // the backend's own layers (driving controls, radar, ads, frame times),
    // and shows the picture.
    void present(engine::Engine& engine);
    // One frame's input and picture for a game the window is not attached
    // to (a headless run's screenshot).
    void drawFrame(engine::Engine& engine);
    // Saves the last picture drawn as a PNG (on a software rasterizer, which
    // draws straight to the screen, the same moment is drawn again offscreen:
    // the game drawn last must still be there).
    bool screenshot(const std::filesystem::path& png, std::string& error);
    // Real-time frames (vsync, or about 60 a second without it; frame time
    // clamped to 0.1 s) until the window closes; then the application-quit
    // callbacks run. Returns the process exit code.
    int runLoop(engine::Engine& engine);

    // ---- what the game tells the backend ------------------------------------
    void setDrivingProvider(std::function<DrivingView()> p) { driving_ = std::move(p); }
    void setRadarProvider(std::function<RadarView()> p) { radar_ = std::move(p); }
    void setAdProvider(std::function<AdView()> view, std::function<void()> closeCard) {
        ads_ = std::move(view);
        closeAd_ = std::move(closeCard);
    }
    // Called (in the input phase) when the window loses focus or is
    // minimised while a car is being driven (or the game says it may pause,
    // DrivingView::pausable): the game pauses as its pause button does.
    void setFocusLostHandler(std::function<void()> h) { focusLost_ = std::move(h); }
    // Interface panels that a full-screen ad card waits behind: while one of
    // them has been on screen for less than `seconds` of real time, the card
    // is not drawn (nor does it take presses), so the player sees the panel
    // first. The ad itself is up all the while.
    void setCardHold(std::function<std::vector<const engine::GameObject*>()> panels, double seconds) {
        holdPanels_ = std::move(panels);
        holdSeconds_ = seconds;
    }
    // Seconds the physics took in the last frame, when the game can tell.
    void setPhysicsTimeProvider(std::function<double()> p) { physicsTime_ = std::move(p); }

    // Which objects get a shadow disc under them (default: objects with a CarController).
    void setBlobShadowFilter(std::function<bool(const engine::GameObject&)> f) { blobShadow_ = std::move(f); }

    // The display's cut-outs (notches, rounded corners) in window pixels.
    // SDL 2 reports none, so the default is none; the interface, the
    // driving controls and the notices keep clear of them as of the banners.
    void setDisplayCutouts(const SafeArea& cutouts);
    // The area the interface is laid out in now, and the interface as the
    // window lays it out (for the game's own overlays, such as the radar).
    SafeArea safeArea() const;
    UiFrame interfaceLayout(const engine::Engine& engine) const;
    void setQuality(RenderQuality q);
    RenderQuality quality() const;
    // The share of the window's width and height the 3D pass is drawn at.
    float sceneScale() const;

    void setOverlayShown(bool shown);
    bool overlayShown() const;
    const FrameTimes& frameTimes() const;
    engine::Vec2 drawableSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::function<DrivingView()> driving_;
    std::function<RadarView()> radar_;
    std::function<AdView()> ads_;
    std::function<void()> closeAd_;
    std::function<void()> focusLost_;
    std::function<double()> physicsTime_;
    std::function<std::vector<const engine::GameObject*>()> holdPanels_;
    double holdSeconds_ = 0;
    std::function<bool(const engine::GameObject&)> blobShadow_;
};

} // namespace backend
