#include "platform/ads/ads_runtime.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace ads {
namespace {

// Held only by the engine's frame hook, so it expires when that engine is
// destroyed (or when the hook removes itself after the networks are gone).
struct EngineToken {};

struct Installation {
    engine::Engine* engine = nullptr;
    std::weak_ptr<EngineToken> engineAlive;
    std::weak_ptr<SimulatedAds> networks;
};

std::vector<Installation>& installations() {
    static std::vector<Installation> list;
    return list;
}

// The live installation for `e`; forgets installations whose engine or
// networks are gone (an engine address may be reused by a later engine).
Installation* find(const engine::Engine* e) {
    auto& list = installations();
    std::erase_if(list, [](const Installation& i) { return i.engineAlive.expired() || i.networks.expired(); });
    for (auto& i : list)
        if (i.engine == e) return &i;
    return nullptr;
}

} // namespace

std::shared_ptr<SimulatedAds> install(engine::Engine& engine, SimulationSettings settings) {
    if (Installation* existing = find(&engine)) {
        std::shared_ptr<SimulatedAds> networks = existing->networks.lock();
        networks->setSettings(std::move(settings));
        return networks;
    }

    auto token = std::make_shared<EngineToken>();
    const std::weak_ptr<EngineToken> engineAlive = token;
    engine::Engine* target = &engine;

    auto networks = std::make_shared<SimulatedAds>(std::move(settings), [target, engineAlive](const std::string& line) {
        if (!engineAlive.expired()) target->log().info(line);
        else engine::log().info(line);
    });

    const std::weak_ptr<SimulatedAds> weak = networks;
    auto hookId = std::make_shared<int>(0);
    *hookId = engine.addPhaseHook(engine::FramePhase::Input, [target, token, weak, hookId] {
        if (const auto live = weak.lock()) {
            live->setFocused(target->app().focused());
            live->update(target->time().unscaledDeltaTime);
        }
        else target->removePhaseHook(*hookId);
    });

    installations().push_back({target, engineAlive, networks});
    return networks;
}

SimulatedAds* runtime() {
    const engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    const Installation* i = find(e);
    return i ? i->networks.lock().get() : nullptr;
}

} // namespace ads
