/*
 * Builds a small engine around a scratch assets folder and an in-memory save store, steps it in
 * fixed 1/60 s frames and reads its log back. The constructor registers the types and writes the
 * settings before it creates the engine and installs the systems. The destructor quits and frees
 * the engine first, then releases the systems' handles and deletes the folder. run and runUntil
 * both advance through frame, so game time moves only when a test asks for it.
 */
#include "unit/extras/extras_harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/register.h"
#include "gameplay/compass_arrow.h"
#include "gameplay/progress_manager.h"
#include "gameplay/rotate.h"
#include "platform/engine/builtin_types.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"
#include "platform/tween/tween.h"
#include "platform/web/web_runtime.h"
#include "services/custom_cross_promo.h"
#include "services/rate_us.h"
#include "services/rate_us_script.h"

namespace extrastest {

namespace {
std::filesystem::path scratchFolder() {
    // The process id separates test processes running at once and the counter separates harnesses
    // within one process: process 4120 gets convoy-extras-4120-0, then convoy-extras-4120-1.
    static std::atomic<int> next{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("convoy-extras-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
    std::filesystem::create_directories(dir);
    return dir;
}
} // namespace

Harness::Harness(const std::map<std::string, std::string>& settings)
    : assets_(scratchFolder()), store_(engine::PrefStore::openInMemory()) {
    engine::registerBuiltinTypes();
    core::registerTypes();
    engine::registerClasses<ProgressManager, CompassArrow, rotate>();
    engine::registerClasses<RateUsScript, RateUs, CustomCrossPromo>();

    // Starts as an object so that an empty map writes {} and not null. The stream below is a
    // temporary that closes at the end of its statement, so the file is complete before Resources
    // gets the folder.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : settings) doc[k] = v;
    std::ofstream(assets_ / "settings.json") << doc.dump(1);

    engine_ = std::make_unique<engine::Engine>();
    engine_->setPrefs(store_.get());
    engine_->setResources(std::make_shared<engine::Resources>(assets_));
    systems_.push_back(tween::install(*engine_));
    systems_.push_back(web::install(*engine_));
}

Harness::~Harness() {
    engine_->quit();
    engine_.reset();
    systems_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(assets_, ignored);
}

void Harness::frame() { engine_->frame(kFrame); }

void Harness::run(double seconds) {
    // The 1e-9 absorbs rounding in the division, so 0.9 s gives 54 frames and not 55, while 0.51 s
    // (30.6 frames) rounds up to 31. Zero or less runs none.
    const auto frames = static_cast<long>(std::ceil(seconds / kFrame - 1e-9));
    for (long i = 0; i < frames; ++i) frame();
}

bool Harness::runUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

engine::GameObject& Harness::adopt(std::shared_ptr<engine::GameObject> tree) { return *engine_->adopt(std::move(tree)); }

std::size_t Harness::count(const std::string& fragment) const { return linesWith(fragment).size(); }

std::vector<std::string> Harness::linesWith(const std::string& fragment) const {
    std::vector<std::string> out;
    for (const auto& l : engine_->log().lines())
        if (l.text.find(fragment) != std::string::npos) out.push_back(l.text);
    return out;
}

std::vector<std::string> Harness::warnings() const {
    std::vector<std::string> out;
    for (const auto& l : engine_->log().lines())
        if (l.level != engine::LogLevel::Info) out.push_back(l.text);
    return out;
}

} // namespace extrastest
