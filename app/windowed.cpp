#include "windowed.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/saved_keys.h"
#include "game/game.h"
#include "gameplay/play_ui.h"
#include "platform/ads/ads_runtime.h"
#include "platform/backend/adapters.h"
#include "platform/backend/ui_layout.h"
#include "platform/backend/window.h"
#include "platform/engine/builtin_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/store/pref_store.h"
#include "platform/radar/minimap.h"
#include "platform/runner/stop_signals.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/control_mode.h"
#include "platform/vehicle/follow_camera.h"

#ifdef __EMSCRIPTEN__
#include "platform/browser/browser.h"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The same test scripts/play makes, so that both agree on when there is a
// window to play in; a video driver named on purpose (offscreen, kmsdrm)
// needs no display server.
bool displayAvailable() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#else
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER");
#endif
}

// ---- physics time --------------------------------------------------------------

// Stands between the engine and the physics world and times each step.
class TimedPhysics final : public engine::PhysicsHook {
public:
    explicit TimedPhysics(engine::PhysicsHook& inner) : inner_(inner) {}
    void step(double fixedDeltaTime) override {
        const auto start = Clock::now();
        inner_.step(fixedDeltaTime);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    double seconds = 0; // this frame's steps so far
private:
    engine::PhysicsHook& inner_;
};

// ---- frame statistics ------------------------------------------------------------

struct FrameRow {
    std::int64_t frame;
    double frameMs, logicMs, physicsMs, drawMs;
    int drawCalls;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

std::string summarise(const std::vector<FrameRow>& rows) {
    std::vector<double> frame, engineMs, logic, physics, draw;
    for (const auto& r : rows) {
        frame.push_back(r.frameMs);
        engineMs.push_back(r.logicMs + std::max(0.0, r.physicsMs));
        logic.push_back(r.logicMs);
        physics.push_back(std::max(0.0, r.physicsMs));
        draw.push_back(r.drawMs);
    }
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << rows.size() << " frames\n";
    auto line = [&](const char* what, const std::vector<double>& v) {
        s << "  " << what << ": median " << percentile(v, 0.5) << " ms, 99th percentile " << percentile(v, 0.99)
          << " ms, max " << percentile(v, 1.0) << " ms\n";
    };
    line("frame            ", frame);
    line("drawing          ", draw);
    line("logic + physics  ", engineMs);
    line("  logic          ", logic);
    line("  physics        ", physics);
    return s.str();
}

bool writeFrameStats(const std::filesystem::path& file, const std::vector<FrameRow>& rows, std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    std::istringstream summary(summarise(rows));
    for (std::string l; std::getline(summary, l);) out << "# " << l << '\n';
    out << "frame,frame_ms,logic_ms,physics_ms,draw_ms,draw_calls\n";
    char buf[160];
    for (const auto& r : rows) {
        std::snprintf(buf, sizeof buf, "%lld,%.3f,%.3f,%.3f,%.3f,%d\n", static_cast<long long>(r.frame), r.frameMs,
                      r.logicMs, r.physicsMs, r.drawMs, r.drawCalls);
        out << buf;
    }
    out.flush();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// ---- what the game tells the window ---------------------------------------------

bool activeObject(const engine::Ref<engine::GameObject>& ref) {
    const engine::GameObject* o = ref.get();
    return o && o->activeInHierarchy();
}

backend::ControlMode controlsFor(vehicle::ControlMode m) {
    switch (m) {
    case vehicle::ControlMode::SteeringWheel: return backend::ControlMode::SteeringWheel;
    case vehicle::ControlMode::Joystick: return backend::ControlMode::Joystick;
    case vehicle::ControlMode::TouchButtons: break;
    }
    return backend::ControlMode::TouchButtons;
}

// A car is being driven: the mission's play panel is up with no pause or
// outcome panel over it, the vehicle is not held at a gate (the keypad is
// up), and the driving camera follows a player car.
backend::DrivingView drivingView(engine::Engine* e) {
    backend::DrivingView v;
    if (!e) return v;
    v.mode = controlsFor(vehicle::controlMode(*e));
    const PlayUI* ui = PlayUI::instance(*e);
    if (!ui || !activeObject(ui->playPanel)) return v;
    if (activeObject(ui->pausePanel) || activeObject(ui->LevelCompletedPanel) || activeObject(ui->gameOverPanel))
        return v;
    const vehicle::FollowCamera* camera = vehicle::FollowCamera::instance(*e);
    v.pausable = camera && camera->playerCar.get() != nullptr;
    v.driving = v.pausable && ui->drivingAllowed();
    v.speedKmh = v.pausable ? camera->playerCar.get()->speedKmh() : 0.0f;
    return v;
}

bool under(const engine::GameObject* o, const engine::GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The radar draws into the picture the scene keeps for its minimap: over
// the images under the minimap's object, while the scene shows them (the
// mission shows its map from the moment the player drives off).
backend::RadarView radarView(const backend::WindowBackend& window, engine::Engine* e) {
    if (!e) return {};
    backend::RadarView v = backend::radarFromMinimap(*e);
    const radar::MinimapController* minimap = radar::MinimapController::instance(*e);
    if (!v.show || !minimap) return v;
    const engine::Vec2 pixels = window.drawableSize();
    const backend::UiFrame frame = window.interfaceLayout(*e);
    bool pictured = false;
    engine::Vec2 lo{0, 0}, hi{0, 0};
    for (const auto& el : frame.elements) {
        if (!el.image || !under(el.object, &minimap->gameObject())) continue;
        for (const auto& c : el.corners()) {
            if (!pictured) lo = hi = c;
            pictured = true;
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
        }
    }
    if (!pictured) {
        v.show = false;
        return v;
    }
    constexpr float kRim = 6; // the radar's rim, inside the picture
    const float toReference = 720.0f / pixels.y; // the radar is placed on a screen 720 high
    v.centre = {(lo.x + hi.x) / 2 * toReference, (lo.y + hi.y) / 2 * toReference};
    v.radius = std::max(20.0f, std::min(hi.x - lo.x, hi.y - lo.y) / 2 * toReference - kRim);
    return v;
}

backend::AdView adView() {
    const ads::SimulatedAds* networks = ads::runtime();
    return networks ? backend::adViewOf(networks->display()) : backend::AdView{};
}

void closeAdCard() {
    if (ads::SimulatedAds* networks = ads::runtime()) networks->closeInterstitial();
}

// A mission's outcome panels: the ad card asked for at the outcome waits
// until the player has seen the panel for a moment.
constexpr double kOutcomeCardHold = 1.5;
std::vector<const engine::GameObject*> outcomePanels(engine::Engine* e) {
    const PlayUI* ui = e ? PlayUI::instance(*e) : nullptr;
    if (!ui) return {};
    return {ui->LevelCompletedPanel.get(), ui->gameOverPanel.get()};
}

// Losing the window while driving (or held at a gate) pauses the mission as
// its pause button does; the player resumes it.
void pauseMission(engine::Engine* e) {
    if (PlayUI* ui = e ? PlayUI::instance(*e) : nullptr) ui->onClickPauseButton();
}

// ---- web addresses -------------------------------------------------------------

// Hands an address to xdg-open as an argument (never through a shell) and
// reaps the openers that have finished; one that failed (no browser) has the
// player told where the page is.
class UrlOpener {
public:
    bool open(engine::Log& log, const std::vector<std::string>& argv) {
        reap();
        if (argv.empty()) return false;
#ifdef __EMSCRIPTEN__
        // In the browser the address opens in a new tab.
        if (browser::openInNewTab(argv.back())) return true;
        log.warning("Cannot open " + argv.back() + ": the browser refused");
        return false;
#endif
        std::vector<std::string> args{"xdg-open"};
        args.insert(args.end(), argv.begin(), argv.end());
        std::vector<char*> cargs;
        for (auto& a : args) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, cargs.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            log.warning("Cannot open " + argv.back() + ": xdg-open could not be started");
            return false;
        }
        children_.push_back({pid, argv.back()});
        return true;
    }
    void reap() {
        std::erase_if(children_, [](const Child& c) {
            int status = 0;
            const pid_t done = waitpid(c.pid, &status, WNOHANG);
            if (done == 0) return false;
            if (done == c.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0 && engine::Engine::current())
                engine::Engine::current()->app().urlNotOpened(c.url);
            return true;
        });
    }

private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    std::vector<Child> children_;
};

// ---- the window and the engines it shows -------------------------------------------

class GameWindow {
public:
    explicit GameWindow(const WindowExtras& extras) : extras_(extras) {}

    bool open(const runner::Options& options, bool scripted, std::string& error) {
        backend::WindowOptions w;
        w.width = options.width;
        w.height = options.height;
        w.fullscreen = options.fullscreen;
        // A script runs as fast as it can; its sounds are recorded as in a
        // headless run, so it checks the same things in both.
        w.vsync = !scripted;
        w.audio = !scripted;
        if (extras_.lowQuality) w.quality = backend::RenderQuality::Low;
        scripted_ = scripted;
        if (!window_.open(w, error)) return false;
        window_.setDrivingProvider([this] { return drivingView(engine_); });
        window_.setRadarProvider([this] { return radarView(window_, engine_); });
        window_.setAdProvider(adView, closeAdCard);
        window_.setCardHold([this] { return outcomePanels(engine_); }, kOutcomeCardHold);
        window_.setPhysicsTimeProvider([this] { return physics_ ? physics_->seconds : 0.0; });
        // A script decides for itself when the mission pauses.
        if (!scripted) window_.setFocusLostHandler([this] { pauseMission(engine_); });
        return true;
    }

    backend::WindowBackend& backend() { return window_; }
    // Frame statistics count the frames drawn from now on. The frame drawn
    // last is left out: its time runs to the next frame's start, across
    // whatever runs in between now (a screenshot being saved).
    void startCounting() {
        counting_ = true;
        pending_.reset();
    }
    bool joined(const engine::Engine& e) const { return engine_ == &e; }

    // Shows `e` in the window from its next frame on: input, drawing, sound,
    // physics timing and frame statistics. An engine that goes away leaves
    // the window on its own.
    void join(engine::Engine& e) {
        if (engine_ == &e) return;
        window_.attach(e);
        engine_ = &e;
        pending_.reset(); // a frame of another game
        auto link = std::make_shared<Link>(*this, e);
        if (engine::PhysicsHook* inner = e.physics()) {
            link->physics = std::make_unique<TimedPhysics>(*inner);
            e.setPhysics(link->physics.get());
            physics_ = link->physics.get();
        }
        e.addPhaseHook(engine::FramePhase::Input, [this] {
            if (physics_) physics_->seconds = 0;
        }, "frame times reset");
        e.addPhaseHook(engine::FramePhase::Present, [this, &e] { record(e); }, "frame times");
        if (scripted_)
            e.addPhaseHook(engine::FramePhase::EndOfFrame, [this] {
                // A script drives the frames: the window's events are read after each.
                if (!window_.pumpEvents()) throw std::runtime_error("the window was closed");
            }, "scripted window events");
        e.setService(std::move(link));
    }

    // Lets go of the engine before it is destroyed (interactive play).
    void leave(engine::Engine& e) {
        if (engine_ != &e) return;
        window_.detach();
        engine_ = nullptr;
        physics_ = nullptr;
    }

    // Writes the frame statistics, when asked for. False when they could not be written.
    bool finish() {
        if (extras_.frameStats.empty()) return true;
        std::cout << "frame statistics (" << extras_.frameStats.string() << "): " << summarise(rows_) << std::flush;
        std::string error;
        if (writeFrameStats(extras_.frameStats, rows_, error)) return true;
        std::cerr << "convoy: " << error << '\n';
        return false;
    }

private:
    // Kept in the engine's services: the engine releases it after its
    // objects, and the window lets go of the engine then.
    struct Link {
        Link(GameWindow& w, engine::Engine& e) : window(w), engine(&e) {}
        ~Link() {
            if (window.engine_ != engine) return;
            window.window_.detach();
            window.engine_ = nullptr;
            window.physics_ = nullptr;
        }
        GameWindow& window;
        const engine::Engine* engine;
        std::unique_ptr<TimedPhysics> physics;
    };

    // A frame's time runs from its start to the next frame's start, so each
    // row waits for the frame after it; the last frame drawn is left out.
    void record(engine::Engine& e) {
        if (extras_.frameStats.empty()) return;
        const backend::FrameTimes& t = window_.frameTimes();
        if (pending_) {
            pending_->frameMs = t.frameMs;
            rows_.push_back(*pending_);
            pending_.reset();
        }
        if (counting_)
            pending_ = FrameRow{static_cast<std::int64_t>(e.time().frameCount), 0, t.logicMs, t.physicsMs, t.drawMs,
                                t.drawCalls};
    }

    const WindowExtras& extras_;
    backend::WindowBackend window_;
    bool scripted_ = false;
    bool counting_ = false;
    std::optional<FrameRow> pending_; // the frame drawn last, waiting for the next one to start
    engine::Engine* engine_ = nullptr;
    TimedPhysics* physics_ = nullptr;
    std::vector<FrameRow> rows_;
};

void printLine(const engine::LogLine& line) {
    std::ostream& out = line.level == engine::LogLevel::Info ? std::cout : std::cerr;
    out << '[' << engine::levelName(line.level) << "] " << line.text << '\n' << std::flush;
}

// ---- a script played in the window --------------------------------------------------

int playScript(const runner::Options& options, const WindowExtras& extras, GameWindow& window) {
    runner::Options o = options;
    bool failed = false;
    o.screenshot = [&](engine::Engine& e, const std::filesystem::path& file) {
        if (!window.joined(e)) {
            // The window shows this game from now on; draw what it shows now.
            window.join(e);
            window.backend().pumpEvents();
            window.backend().present(e);
        }
        window.startCounting();
        std::string why;
        if (window.backend().screenshot(file, why)) {
            e.log().info("screenshot " + file.string());
        } else {
            e.log().error("screenshot " + file.string() + " failed: " + why);
            failed = true;
        }
    };
    // The window follows each game the script starts, so it shows every frame.
    // --quality is the player's choice from the first game on, as in play.
    bool qualitySaved = false;
    o.started = [&](engine::Engine& e) {
        if (extras.qualityGiven && !qualitySaved && e.prefs()) {
            e.prefs()->setInt(keys::kGraphicsQuality, extras.lowQuality ? 1 : 0);
            qualitySaved = true;
        }
        window.join(e);
    };
    const int rc = runner::runScript(o, std::cout, std::cerr);
    std::cout.flush();
    const bool statsWritten = window.finish();
    if (rc != runner::kExitPassed) return rc;
    return failed || !statsWritten ? runner::kExitFailed : runner::kExitPassed;
}

// ---- a script played headless -----------------------------------------------------------

int playHeadless(const runner::Options& options) {
    runner::Options o = options;
    const WindowExtras extras;
    std::unique_ptr<GameWindow> window; // opened at the first screenshot
    std::string unavailable;
    bool failed = false;
    o.screenshot = [&](engine::Engine& e, const std::filesystem::path& file) {
        if (!window && unavailable.empty()) {
            // SDL's offscreen driver draws with OpenGL without a display or
            // a window on the desktop (unless SDL_VIDEODRIVER says otherwise).
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            auto w = std::make_unique<GameWindow>(extras);
            if (w->open(options, true, unavailable)) window = std::move(w);
            else if (unavailable.empty()) unavailable = "no OpenGL";
        }
        if (!window) {
            e.log().warning("screenshot " + file.string() + ": not taken (nothing to draw it with: " + unavailable + ")");
            return;
        }
        window->backend().drawFrame(e);
        std::string why;
        if (window->backend().screenshot(file, why)) {
            e.log().info("screenshot " + file.string());
        } else {
            e.log().error("screenshot " + file.string() + " failed: " + why);
            failed = true;
        }
    };
    const int rc = runner::runScript(o, std::cout, std::cerr);
    window.reset();
    if (rc != runner::kExitPassed) return rc;
    return failed ? runner::kExitFailed : runner::kExitPassed;
}

// ---- a player at the window ----------------------------------------------------------

constexpr double kLongestFrame = 0.1; // seconds: a stall plays on as one slow frame
constexpr double kFrameSeconds = 1.0 / 60;

int playInteractive(const runner::Options& options, const WindowExtras& extras, GameWindow& window) {
    engine::registerBuiltinTypes();
    game::registerTypes();

    const std::filesystem::path storeFile = runner::storePath(options);
    std::vector<std::string> storeMessages;
    std::unique_ptr<engine::PrefStore> store = engine::PrefStore::open(storeFile, storeMessages);
    if (store->refused()) {
        std::cerr << "convoy: " << storeMessages.front() << '\n';
        return runner::kExitBadInput;
    }
    // Replaces the window's own handlers: SIGTERM, SIGINT and SIGHUP end the
    // game the way closing the window does, saving first.
    const runner::StopSignals stopSignals;

    // The engine goes before the systems it runs on.
    std::shared_ptr<void> systems;
    auto engine = std::make_unique<engine::Engine>();
    engine::Engine& e = *engine;
    e.log().setCapacity(2000);
    e.log().addSink([&](const engine::LogLine& line) { printLine(line); });
    for (const auto& m : storeMessages) e.log().warning(m);
    e.random().seed(extras.seedGiven ? options.seed : std::random_device{}());
    e.setPrefs(store.get());
    UrlOpener opener;
    e.app().setOpener([&](const std::vector<std::string>& argv) { return opener.open(e.log(), argv); });
    e.app().setDeviceIdFile(storeFile.string() + ".device-id");
    engine::installSceneLoader(e, runner::assetsRoot(options));
    systems = game::installSystems(e);
    {
        // A full-screen ad stays up until the player closes it; the
        // networks cap interstitials as the publisher's settings say.
        ads::SimulationSettings adSettings = ads::withPublisherCaps();
        adSettings.viewer = ads::ViewerAction::Manual;
        for (const auto& a : extras.adSettings) ads::applyAdSettingArgument(adSettings, a); // checked when read
        ads::install(e, adSettings);
    }
    window.join(e);
    window.startCounting();

    auto shutDown = [&] {
        e.quit();
        window.leave(e);
        engine.reset();
        systems.reset();
        if (store) {
            store->close();
            for (const auto& m : store->takeMessages()) std::cerr << "convoy: " << m << '\n';
        }
        opener.reap();
    };

#ifndef __EMSCRIPTEN__
    // (In the browser a second tab plays on without saving, told so by the
    // saving notice, and saves once the first tab has closed.)
    if (store && store->state() == engine::PrefStore::State::Locked) {
        // A second game on the same progress would overwrite the first's:
        // say so in the window for a few seconds, then leave.
        const std::string said = store->problem();
        std::cerr << "convoy: " << said << '\n'; // the game's notice shows it in the window
        const auto until = Clock::now() + std::chrono::seconds(4);
        while (Clock::now() < until && window.backend().pumpEvents() && !runner::StopSignals::caught()) {
            e.frame(kFrameSeconds);
            std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds));
        }
        shutDown();
        return kExitStoreInUse;
    }
#endif

    std::string error;
    if (!e.loadSceneNow(options.scene, error)) {
        std::cerr << "convoy: scene " << options.scene << " could not be loaded:\n" << error << '\n';
        shutDown();
        return runner::kExitBadInput;
    }

    // Each scene the player reaches is named in the log.
    int sceneShown = e.sceneHandle();
    e.log().info("Scene " + e.sceneName());
#ifdef __EMSCRIPTEN__
    browser::sceneShown(e.sceneName());
#endif

    bool screenSaverOff = false;
    auto last = Clock::now();
    int exitCode = runner::kExitPassed;
    // The picture's quality is the player's choice on the title menu (the
    // saved "GraphicsQuality"), followed as it changes; --quality makes that
    // choice at the start, so the title's switch names the picture in force.
    if (extras.qualityGiven && store) store->setInt(keys::kGraphicsQuality, extras.lowQuality ? 1 : 0);
    int qualityShown = -1;
    auto followQuality = [&] {
        const int wanted = store ? (store->getInt(keys::kGraphicsQuality) == 1 ? 1 : 0) : (extras.lowQuality ? 1 : 0);
        if (wanted == qualityShown) return;
        qualityShown = wanted;
        window.backend().setQuality(wanted ? backend::RenderQuality::Low : backend::RenderQuality::Default);
    };
    followQuality();
    // One frame of play; false once the game is over (exitCode says how).
    auto frame = [&](Clock::time_point start) {
        if (!window.backend().pumpEvents() || e.app().quitRequested() || runner::StopSignals::caught()) {
            if (const int s = runner::StopSignals::caught())
                std::cerr << "convoy: stopped by " << runner::StopSignals::name(s) << "; saving progress\n";
            shutDown();
            if (store && store->hasUnsaved()) std::cerr << "convoy: " << store->unsavedSummary() << '\n';
            exitCode = window.finish() ? runner::kExitPassed : runner::kExitFailed;
            return false;
        }
        const double dt = std::clamp(std::chrono::duration<double>(start - last).count(), 0.0, kLongestFrame);
        last = start;
        e.frame(dt);
        if (store) {
            store->tick(dt);
            for (const auto& m : store->takeMessages()) e.log().warning(m);
        }
        opener.reap();
        followQuality();

        const bool neverSleep = e.app().sleepTimeout() == engine::AppServices::kNeverSleep;
        if (neverSleep != screenSaverOff) {
            screenSaverOff = neverSleep;
            if (neverSleep) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();
        }

        if (!e.sceneLoadError().empty()) {
            // A scene that fails to load leaves nothing to play: back to the start.
            e.clearSceneLoadError();
            std::cerr << "convoy: going back to " << options.scene << '\n';
            if (!e.loadSceneNow(options.scene, error)) {
                std::cerr << "convoy: scene " << options.scene << " could not be loaded either:\n" << error << '\n';
                shutDown();
                exitCode = runner::kExitBadInput;
                return false;
            }
        }
        if (e.sceneHandle() != sceneShown) {
            sceneShown = e.sceneHandle();
            e.log().info("Scene " + e.sceneName());
#ifdef __EMSCRIPTEN__
            browser::sceneShown(e.sceneName());
#endif
        }
        return true;
    };
#ifdef __EMSCRIPTEN__
    // The browser calls for each frame; this call does not come back, and
    // what the frames use stays where it is.
    browser::runFrames([&] {
        if (frame(Clock::now())) return true;
        browser::gameEnded(exitCode);
        return false;
    });
#endif
    for (;;) {
        const auto start = Clock::now();
        if (!frame(start)) return exitCode;
        // Without vsync the swap returns at once: hold about 60 frames a second.
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (spent < kFrameSeconds - 0.001)
            std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds - spent));
    }
}

} // namespace

bool takeWindowArguments(std::vector<std::string>& args, WindowExtras& out, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--seed" || a.starts_with("--seed=")) out.seedGiven = true;
        if (a == "--ad-setting" || a.starts_with("--ad-setting=")) {
            std::string v;
            if (a.size() > 12) v = a.substr(13);
            else if (i + 1 < args.size()) v = args[++i];
            ads::SimulationSettings check;
            std::string why;
            if (!ads::applyAdSettingArgument(check, v, &why)) {
                error = "--ad-setting: " + why;
                return false;
            }
            out.adSettings.push_back(v);
            continue;
        }
        if (a == "--frame-stats" || a.starts_with("--frame-stats=")) {
            std::string v;
            if (a.size() > 13) {
                v = a.substr(14);
            } else if (i + 1 < args.size()) {
                v = args[++i];
            } else {
                error = "--frame-stats needs a file name";
                return false;
            }
            if (v.empty()) {
                error = "--frame-stats needs a file name";
                return false;
            }
            out.frameStats = v;
            continue;
        }
        if (a == "--quality" || a.starts_with("--quality=")) {
            const std::string v = a.size() > 9 ? a.substr(10) : (i + 1 < args.size() ? args[++i] : std::string());
            if (v != "low" && v != "default") {
                error = "--quality takes low or default, not \"" + v + "\"";
                return false;
            }
            out.lowQuality = v == "low";
            out.qualityGiven = true;
            continue;
        }
        rest.push_back(a);
    }
    args = std::move(rest);
    return true;
}

std::string windowUsage() {
    return "\n"
           "In the window:\n"
           "  --frame-stats FILE  write the times of every drawn frame to FILE (CSV) and print\n"
           "                      their median and 99th percentile when the game ends; a\n"
           "                      script's frames count from its first screenshot on\n"
           "  --ad-setting K=V    a setting of the simulated ad networks in play at the window\n"
           "                      (scripts play without frequency caps), for example\n"
           "                      interstitialStartDelay=0 (none in the first N s, default 60),\n"
           "                      interstitialInterval=0 (N s between two, default 180) or\n"
           "                      interstitialWhileUnfocused=true; may be given again\n"
           "  --quality low|default  low draws a lighter picture for slow machines (the 3D\n"
           "                      view at a lower resolution, the radar's map less often);\n"
           "                      kept as the title's Graphics choice\n"
           "  With --script and no --headless the script plays in the window, in frames of\n"
           "  --dt as fast as they draw, without sound; `screenshot FILE` saves the window's\n"
           "  picture as PNG. Closing the window stops the script.\n"
           "\n"
           "Playing: click or touch the buttons and the on-screen pedals; arrow keys or WASD\n"
           "drive, Space is the handbrake, Escape goes back, F3 shows frame times.\n"
           "Without a display (DISPLAY and WAYLAND_DISPLAY empty) the game says so and exits\n"
           "with code 3.\n";
}

int runWindowed(const runner::Options& options, const WindowExtras& extras) {
#ifdef __EMSCRIPTEN__
    // The page's frames go on after this call is left: the game lives on a
    // stack of its own, with its options kept beside it.
    static bool ownStack = false;
    if (!ownStack) {
        ownStack = true;
        static const runner::Options kept = options;
        static const WindowExtras keptExtras = extras;
        return browser::runOnOwnStack([] { return runWindowed(kept, keptExtras); });
    }
#endif
    const bool scripted = !options.script.empty();
    if (!displayAvailable()) {
        std::cerr << "convoy: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                     "To play a scenario without a window: convoy --headless --script tests/scenarios/demo.scn\n";
        return kExitNoWindow;
    }
    GameWindow window(extras);
    std::string error;
    if (!window.open(options, scripted, error)) {
        std::cerr << "convoy: cannot open the game's window: " << error << "\n"
                     "To play a scenario without a window: convoy --headless --script tests/scenarios/demo.scn\n";
        return kExitNoWindow;
    }
    return scripted ? playScript(options, extras, window) : playInteractive(options, extras, window);
}

int runHeadlessScript(const runner::Options& options) { return playHeadless(options); }
