#include "platform/ads/ads_runtime.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace ads {
namespace {

// The engine's service: which networks run in it. The networks are the
// caller's; the engine releases this with its other services when it goes,
// so a weak reference to it tells whether the engine is still there.
struct Installed {
    std::weak_ptr<SimulatedAds> networks;
};

} // namespace

std::shared_ptr<SimulatedAds> install(engine::Engine& engine, SimulationSettings settings) {
    if (Installed* existing = engine.service<Installed>())
        if (std::shared_ptr<SimulatedAds> networks = existing->networks.lock()) {
            networks->setSettings(std::move(settings));
            return networks;
        }

    auto installed = std::make_shared<Installed>();
    const std::weak_ptr<Installed> engineAlive = installed;
    engine::Engine* target = &engine;

    auto networks = std::make_shared<SimulatedAds>(std::move(settings), [target, engineAlive](const std::string& line) {
        if (!engineAlive.expired()) target->log().info(line);
        else engine::log().info(line);
    });

    const std::weak_ptr<SimulatedAds> weak = networks;
    auto hookId = std::make_shared<int>(0);
    *hookId = engine.addPhaseHook(engine::FramePhase::Input, [target, weak, hookId] {
        if (const auto live = weak.lock()) {
            // As on a phone, the back key closes a full-screen ad first and
            // goes no further: the game under the card does not see it.
            if (target->input().backKeyDown() && live->display().interstitialShowing) {
                live->closeInterstitial();
                target->input().takeBack();
            }
            live->setFocused(target->app().focused());
            live->update(target->time().unscaledDeltaTime);
        }
        else target->removePhaseHook(*hookId);
    }, "ad networks");

    installed->networks = networks;
    engine.setService(std::move(installed));
    return networks;
}

SimulatedAds* runtime(const engine::Engine& engine) {
    const Installed* i = engine.service<Installed>();
    return i ? i->networks.lock().get() : nullptr;
}

SimulatedAds* runtime() {
    const engine::Engine* e = engine::Engine::current();
    return e ? runtime(*e) : nullptr;
}

} // namespace ads
