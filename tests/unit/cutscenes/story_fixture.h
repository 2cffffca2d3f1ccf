#pragma once

// One story cut-scene on its preview scene: the engine with every game type
// and system, the scene's mission controller (PlayUI) and its one level,
// run in frames of 0.01 s so that every delay of the timetables lands on a
// frame. Times given to the fixture are story time: seconds of game time
// since the cut-scene's first frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace storytest {

inline constexpr double kFrame = 0.01;
inline const std::string kCut = "/Level/CutScene";

class Story {
public:
    // Loads tests/scenarios/cutscenes/scenes/<scene>.json and runs frames until the
    // cut-scene has had its first frame (the mission controller starts it 0.1 s in).
    explicit Story(const std::string& scene);
    ~Story();
    Story(const Story&) = delete;
    Story& operator=(const Story&) = delete;

    engine::Engine& eng() { return *engine_; }

    void frame() { engine_->frame(kFrame); }
    // Runs frames until story time `t` (the frame at t included).
    void at(double t);
    // Runs frames for `seconds` more.
    void run(double seconds) { at(now() + seconds); }
    double now() const;
    // Game time of the cut-scene's first frame.
    double start() const { return start_; }

    // The object at "/Level/CutScene/<rel>" (inactive included), or null.
    engine::GameObject* find(const std::string& rel) const;
    engine::GameObject& must(const std::string& rel) const;
    bool shown(const std::string& rel) const; // active in the hierarchy
    std::string camera() const;               // name of the camera that draws, "" for none
    std::string state(const std::string& rel) const;
    bool moving(const std::string& rel) const; // its WaypointFollower is moving
    engine::Image& blackScreen() const { return image("UI/BlackScreen"); }
    engine::Image& image(const std::string& rel) const;
    std::string text(const std::string& rel) const;
    bool cutSceneActive() const;
    bool cutSceneGone() const; // destroyed

    // Times the story handed the screen to the mission controller. PlayUI
    // writes the diagnostic line "there" once per SceneStarted.
    int handOffs() const;
    // Presses the skip button as a player would; false when it cannot be pressed.
    bool skip();
    // Warnings and errors logged so far.
    std::vector<std::string> problems() const;

private:
    std::shared_ptr<void> systems_;
    std::unique_ptr<engine::Engine> engine_;
    double start_ = 0;
};

} // namespace storytest
