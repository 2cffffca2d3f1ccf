/*
 * Loads one cut-scene's scene file into a fresh engine, steps it frame by frame, and answers
 * questions about the objects below kCut. The constructor does all the set-up and throws
 * std::runtime_error when a step fails, so a test never holds a half-built Story. Most queries go
 * through must(), which turns a wrong path into an error naming that path, while find() and skip()
 * treat absence as an ordinary answer. Story time is the engine's game time less the start_ taken
 * at the end of construction.
 */
#include "unit/cutscenes/story_fixture.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "game/game.h"
#include "platform/engine/render.h"
#include "platform/engine/scene_loader.h"
#include "platform/paths/waypoint_follower.h"

namespace storytest {

namespace {

// The first match in list order wins. A story driven by a class that is not in kMembers makes the
// constructor throw, so a new story class has to be added here.
engine::Component* storyScript(engine::GameObject& cut) {
    static const char* const kMembers[] = {"PoliceCar", "CutScene2", "CutScene3", "CutScene4",
                                           "CutScene5", "CutScene6", "CutScene7", "CutScene8"};
    for (const char* m : kMembers)
        if (engine::Component* c = cut.getComponentByClass(m)) return c;
    return nullptr;
}

} // namespace

Story::Story(const std::string& scene) {
    game::registerTypes();
    engine_ = std::make_unique<engine::Engine>();
    engine::installSceneLoader(*engine_, CONVOY_TEST_ASSETS);
    systems_ = game::installSystems(*engine_);
    std::string error;
    const std::string file = std::string(CONVOY_TEST_STORY_SCENES) + "/" + scene + ".json";
    if (!engine::loadSceneFile(*engine_, file, error)) throw std::runtime_error(error);
    engine::GameObject* cut = engine_->findPath(kCut);
    if (!cut) throw std::runtime_error(scene + " has no " + kCut);
    engine::Component* script = storyScript(*cut);
    if (!script) throw std::runtime_error(scene + ": " + kCut + " carries no story component");
    // The limit of 100 frames (1 s of frame time) turns a story that never starts into the error
    // below instead of an endless loop.
    for (int i = 0; i < 100 && !script->started(); ++i) frame();
    if (!script->started()) throw std::runtime_error(scene + ": the story never started");
    start_ = engine_->time().time;
}

Story::~Story() {
    // The engine goes before the systems installed on it. If the constructor throws, this
    // destructor does not run, but systems_ is declared before engine_, so the members are still
    // released in that order.
    if (engine_) engine_->quit();
    engine_.reset();
    systems_.reset();
}

double Story::now() const { return engine_->time().time - start_; }

// The tolerance absorbs rounding in the summed frame times: at 0.2999999999, at(0.3) must not run
// one more frame. A time already reached runs none.
void Story::at(double t) {
    while (now() + 1e-6 < t) frame();
}

engine::GameObject* Story::find(const std::string& rel) const { return engine_->findPath(kCut + "/" + rel); }

engine::GameObject& Story::must(const std::string& rel) const {
    engine::GameObject* o = find(rel);
    if (!o) throw std::runtime_error("no object " + kCut + "/" + rel);
    return *o;
}

bool Story::shown(const std::string& rel) const { return must(rel).activeInHierarchy(); }

std::string Story::camera() const {
    engine::Camera* c = engine::Camera::active(*engine_);
    return c ? c->gameObject().name() : std::string();
}

std::string Story::state(const std::string& rel) const {
    auto* a = must(rel).getComponent<engine::Animator>();
    if (!a) throw std::runtime_error(rel + " has no Animator");
    return a->lastPlayedState();
}

bool Story::moving(const std::string& rel) const {
    auto* f = must(rel).getComponent<paths::WaypointFollower>();
    if (!f) throw std::runtime_error(rel + " has no WaypointFollower");
    return f->isMoving();
}

engine::Image& Story::image(const std::string& rel) const {
    auto* i = must(rel).getComponent<engine::Image>();
    if (!i) throw std::runtime_error(rel + " has no Image");
    return *i;
}

std::string Story::text(const std::string& rel) const {
    auto* t = must(rel).getComponent<engine::Text>();
    if (!t) throw std::runtime_error(rel + " has no Text");
    return t->text;
}

bool Story::cutSceneActive() const {
    engine::GameObject* cut = engine_->findPath(kCut);
    return cut && cut->activeInHierarchy();
}

bool Story::cutSceneGone() const { return engine_->findPath(kCut) == nullptr; }

// Compares the whole line, so a longer message that merely contains the word is not counted.
int Story::handOffs() const {
    int n = 0;
    for (const auto& line : engine_->log().lines())
        if (line.text == "there") ++n;
    return n;
}

bool Story::skip() {
    engine::GameObject* o = find("UI/SkipButton");
    auto* b = o ? o->getComponent<engine::Button>() : nullptr;
    if (!b || !b->canBePressed()) return false;
    b->press();
    return true;
}

std::vector<std::string> Story::problems() const {
    std::vector<std::string> out;
    for (const auto& line : engine_->log().lines())
        if (line.level != engine::LogLevel::Info) out.push_back(line.text);
    return out;
}

} // namespace storytest
