#include "platform/web/web_runtime.h"

#include "platform/engine/engine.h"

namespace web {

namespace {

// What the engine holds as its service (the engine releases it after its
// objects, so no routine outlives the client it waits on).
struct Installed {
    std::shared_ptr<Client> client;
};

} // namespace

std::shared_ptr<Client> install(engine::Engine& engine) {
    if (Installed* existing = engine.service<Installed>()) return existing->client;

    auto installed = std::make_shared<Installed>();
    installed->client = std::make_shared<Client>();
    const std::weak_ptr<Client> weak = installed->client;
    engine.addPhaseHook(engine::FramePhase::Input, [weak] {
        if (const auto live = weak.lock()) live->pump();
    }, "downloads");
    engine.setService(installed);
    return installed->client;
}

Client* client(const engine::Engine& engine) {
    const Installed* installed = engine.service<Installed>();
    return installed ? installed->client.get() : nullptr;
}

} // namespace web
