// Drawing costs of a busy mission: gathering 2,000 objects into instanced
// runs, laying out and hit-testing the interface, and whole frames in a
// window (SDL's offscreen driver when there is no display; software OpenGL
// on a machine without a GPU, so those timings are an upper bound).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/backend/scene_collect.h"
#include "platform/backend/ui_layout.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#ifdef CONVOY_BENCH_WINDOW
#include "platform/backend/window.h"
#endif

namespace {

using engine::GameObject;
using engine::MeshShape;
using engine::Vec3;

// A town of `objects` renderers around a road, a camera behind a car, a
// sun and a few headlights, and a HUD.
struct Mission {
    engine::Engine e;

    // `objects` is a lower bound on the renderers. The ground counts as one, blocks add four at a
    // time until the target is reached, and the car comes on top. For 2000, that is 1 + 500 * 4 =
    // 2001, then 2002 with the car.
    explicit Mission(int objects) {
        // A null parent makes a root object. Position and scale are local, so a part moves with
        // its block or car.
        auto add = [&](GameObject* parent, Vec3 pos, Vec3 scale, MeshShape shape, engine::Color c) {
            GameObject* o = e.createObject("Part", parent);
            o->transform().setLocalPosition(pos);
            o->transform().setLocalScale(scale);
            auto* mr = o->addComponent<engine::MeshRenderer>();
            mr->shape = shape;
            mr->color = c;
        };
        GameObject* cam = e.createObject("Camera");
        cam->transform().setLocalPosition({0, 5, -12});
        cam->transform().lookAt({0, 1, 10});
        cam->addComponent<engine::Camera>()->farPlane = 400;
        GameObject* sun = e.createObject("Sun");
        sun->transform().setLocalEulerAngles({50, -30, 0});
        sun->addComponent<engine::Light>();
        add(nullptr, {0, 0, 0}, {40, 1, 40}, MeshShape::Plane, {0.35f, 0.5f, 0.3f, 1});
        int made = 1;
        for (int i = 0; made < objects; ++i) {
            // Blocks of a building, a tree (two parts) and a post, along both sides.
            const float z = -200.0f + static_cast<float>(i / 2) * 8.0f;
            // Even `i` goes left and odd `i` right, while `i / 2` above drops the remainder, so
            // each pair shares one z: blocks 0 and 1 stand at -200, blocks 2 and 3 at -192.
            const float side = i % 2 ? 14.0f : -14.0f;
            GameObject* block = e.createObject("Block");
            block->transform().setLocalPosition({side, 0, z});
            add(block, {0, 6, 0}, {8, 12, 7}, MeshShape::Cube, {0.7f, 0.65f, 0.6f, 1});
            // The x offset flips with the side so that tree and post always stand between the
            // building and the road: 14 - 6 = 8 on the right, -14 + 6 = -8 on the left.
            add(block, {side > 0 ? -6.0f : 6.0f, 1, 2}, {0.3f, 1, 0.3f}, MeshShape::Cylinder, {0.4f, 0.3f, 0.2f, 1});
            add(block, {side > 0 ? -6.0f : 6.0f, 3, 2}, {2.5f, 2.5f, 2.5f}, MeshShape::Sphere, {0.2f, 0.5f, 0.2f, 1});
            add(block, {side > 0 ? -7.0f : 7.0f, 1.5f, -2}, {0.3f, 1.5f, 0.3f}, MeshShape::Capsule, {0.8f, 0.8f, 0.8f, 1});
            // Must match the number of `add` calls above. The empty Block parent has no renderer
            // and is not counted.
            made += 4;
        }
        GameObject* car = e.createObject("Car");
        // BM_CollectScene picks its blob shadow caster by this tag, so the two strings have to
        // stay the same.
        car->setTag("Vehicle");
        add(car, {0, 1, 0}, {2, 1.2f, 4.5f}, MeshShape::Cube, {0.2f, 0.3f, 0.7f, 1});
        for (float x : {-0.7f, 0.7f}) {
            GameObject* l = e.createObject("Headlight", car);
            l->transform().setLocalPosition({x, 1, 2.3f});
            auto* light = l->addComponent<engine::Light>();
            light->type = engine::LightType::Spot;
            light->range = 30;
        }
        e.resources().skybox()->setFloat("_Exposure", 0.45f);

        GameObject* canvas = e.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        for (int i = 0; i < 60; ++i) {
            GameObject* o = e.createObject("Element", canvas);
            auto* rt = o->addComponent<engine::RectTransform>();
            // Equal anchors pin the element to one point of a grid of 10 columns and 6 rows.
            // Element 37 is in column 7, row 3, which gives (0.7, 0.5).
            rt->anchorMin = rt->anchorMax = {static_cast<float>(i % 10) / 10, static_cast<float>(i / 10) / 6};
            rt->sizeDelta = {100, 40};
            o->addComponent<engine::Image>()->color = {0, 0, 0, 0.4f};
            // Multiples of 3 are buttons and even elements have a label, so every sixth element is
            // both.
            if (i % 3 == 0) o->addComponent<engine::Button>();
            if (i % 2 == 0) {
                GameObject* t = e.createObject("Label", o);
                t->addComponent<engine::RectTransform>()->sizeDelta = {100, 40};
                t->addComponent<engine::Text>()->text = "Label " + std::to_string(i);
            }
        }
    }
};

void BM_CollectScene(benchmark::State& state) {
    Mission m(static_cast<int>(state.range(0)));
    // Declared outside the loop because the counters below read what the last pass left in it.
    backend::RenderList list;
    backend::ViewSetup setup;
    setup.blobShadow = [](const GameObject& o) { return o.compareTag("Vehicle"); };
    for (auto _ : state) {
        backend::collectScene(m.e, setup, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    // Dividing `drawn` by `runs` gives the average number of instances per run, which shows how
    // well the grouping works.
    state.counters["drawn"] = static_cast<double>(list.instances.size());
    state.counters["runs"] = static_cast<double>(list.runs.size());
}
BENCHMARK(BM_CollectScene)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_InterfaceLayoutAndPress(benchmark::State& state) {
    // The canvas has the same 60 elements whatever the object count, so a small town keeps the
    // setup short.
    Mission m(10);
    for (auto _ : state) {
        const auto frame = backend::layoutInterface(m.e, {1280, 720});
        // The press lands on the centre of the 1280 by 720 area.
        benchmark::DoNotOptimize(backend::buttonAt(frame, {640, 360}));
    }
}
BENCHMARK(BM_InterfaceLayoutAndPress)->Unit(benchmark::kMicrosecond);

#ifdef CONVOY_BENCH_WINDOW
void BM_WindowFrame(benchmark::State& state) {
    // Has to be set before the window opens. The final 0 keeps a driver already chosen in the
    // environment.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Mission m(static_cast<int>(state.range(0)));
    backend::WindowBackend window;
    backend::WindowOptions o;
    // With vsync on, `present` could wait for the display's refresh, and the timing would show
    // that wait instead of the drawing cost.
    o.vsync = false;
    o.audio = false;
    o.multisamples = 0;
    std::string error;
    if (!window.open(o, error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    // The engine's own frame is not run here, so the same unchanged scene is presented each time.
    for (auto _ : state) window.present(m.e);
    state.counters["draw_calls"] = window.frameTimes().drawCalls;
}
BENCHMARK(BM_WindowFrame)->Arg(2000)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
