#include "platform/browser/browser.h"

#include "platform/web/url.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include <utility>

extern "C" {
void convoy_keep_sdl_helpers(); // library.js
// The runtime's stack pointer (compiler-rt).
std::uintptr_t stackSave();
void stackRestore(std::uintptr_t);
}

namespace browser {
namespace {

std::function<bool()>& frames() {
    static std::function<bool()> f;
    return f;
}

void onAnimationFrame() {
    // The page counts and times the frames (first frame, frame times).
    EM_ASM(if (Module["convoyFrame"]) Module["convoyFrame"]());
    if (frames() && frames()()) return;
    emscripten_cancel_main_loop();
    frames() = nullptr;
}

} // namespace

void runFrames(std::function<bool()> frame) {
    convoy_keep_sdl_helpers();
    frames() = std::move(frame);
    // 0: the browser's own pace (requestAnimationFrame); 1: the call does
    // not come back.
    emscripten_set_main_loop(onAnimationFrame, 0, 1);
    __builtin_unreachable();
}

int runOnOwnStack(const std::function<int()>& body) {
    constexpr std::size_t kSize = 8u << 20;
    static char* const stack = static_cast<char*>(std::aligned_alloc(16, kSize)); // never freed
    if (!stack) return body();
    // The runtime's own stack limits stay as they are: they guard the
    // ordinary stack, which the page's callbacks keep using.
    const std::uintptr_t saved = stackSave();
    stackRestore(reinterpret_cast<std::uintptr_t>(stack + kSize));
    const int rc = body();
    stackRestore(saved);
    return rc;
}

void gameEnded(int exitCode) {
    EM_ASM({ if (Module["convoyEnded"]) Module["convoyEnded"]($0); }, exitCode);
}

void sceneShown(const std::string& name) {
    EM_ASM({ if (Module["convoyScene"]) Module["convoyScene"](UTF8ToString($0)); }, name.c_str());
}

bool openInNewTab(const std::string& url) {
    if (!web::isWebAddress(url)) return false;
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
}

} // namespace browser
