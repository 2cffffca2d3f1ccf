#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ads {

// The video network: initialised once with a game id, then shows full-screen
// videos for a placement (or its default placement) and reports how each
// show ended. Results are delivered on the frame thread.

enum class ShowResult { Failed, Skipped, Finished };
const char* toString(ShowResult result);

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class VideoNetwork {
public:
    virtual ~VideoNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode = false) = 0;
    virtual bool isInitialized() const = 0;
    // No placement means the network's default placement.
    virtual bool isReady(const std::optional<std::string>& placement = std::nullopt) const = 0;
    // Always ends in exactly one call of options.resultCallback (if set):
    // Failed when no video could be shown.
    virtual void show(const std::optional<std::string>& placement = std::nullopt, ShowOptions options = {}) = 0;
};

} // namespace ads
