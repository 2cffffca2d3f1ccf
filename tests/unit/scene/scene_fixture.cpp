/*
 * Gives each scene test an engine and an assets folder on disk, and takes the folder away
 * afterwards. The constructor registers the component classes before it installs the loader, so
 * scenes can name Widget as soon as a test body runs. Loading goes through real files: the JSON
 * text is written under the assets folder and then read back by the engine's loader. Widget's
 * lifecycle callbacks write to one journal shared by the whole process, which is why the
 * constructor empties it.
 */
#include "unit/scene/scene_fixture.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

namespace scenetest {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

CONVOY_REFLECT(Widget) {
    r.field("count", &Widget::count)
        .field("speed", &Widget::speed)
        .field("label", &Widget::label)
        .field("passwords", &Widget::passwords)
        .field("target", &Widget::target)
        .field("caption", &Widget::caption)
        .field("peer", &Widget::peer)
        .field("screen", &Widget::screen)
        .field("material", &Widget::material)
        .field("icon", &Widget::icon)
        .field("type", &Widget::type)
        .state("hits", &Widget::hits)
        .computed("twice", [](const Widget& w) { return engine::Json(w.count * 2); })
        .method("Hit", &Widget::Hit)
        .method("HitWith", &Widget::HitWith)
        .method("Say", &Widget::Say)
        .method("Scale", &Widget::Scale);
}

void Widget::Awake() { journal().push_back(gameObject().name() + ".Awake"); }
void Widget::OnEnable() { journal().push_back(gameObject().name() + ".OnEnable"); }
void Widget::Start() { journal().push_back(gameObject().name() + ".Start"); }

SceneTest::SceneTest() {
    static std::atomic<int> serial{0};
    engine::registerBuiltinTypes();
    engine::registerClasses<Widget>();
    journal().clear();
    // The process id separates test programs running at the same time, and the counter separates
    // fixtures within one process.
    assets = std::filesystem::temp_directory_path() /
             ("convoy-scene-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)) / "assets";
    std::filesystem::create_directories(assets / "scenes");
    engine::installSceneLoader(eng, assets);
}

SceneTest::~SceneTest() {
    std::error_code ec;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(assets.parent_path(), ec);
}

void SceneTest::writeAsset(const std::string& relative, const std::string& bytes) {
    const auto p = assets / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void SceneTest::writeScene(const std::string& name, const std::string& json) {
    writeAsset("scenes/" + name + ".json", json);
}

void SceneTest::load(const std::string& name, const std::string& json) {
    const std::string e = loadError(name, json);
    ASSERT_EQ(e, "") << "scene " << name << " did not load";
}

std::string SceneTest::loadError(const std::string& name, const std::string& json) {
    writeScene(name, json);
    std::string error;
    if (engine::loadSceneFile(eng, assets / "scenes" / (name + ".json"), error)) return "";
    return error.empty() ? "(failed without a message)" : error;
}

engine::GameObject& SceneTest::at(const std::string& path) {
    engine::GameObject* o = eng.findPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

} // namespace scenetest
