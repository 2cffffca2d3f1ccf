#include "platform/browser/browser.h"

#include "platform/web/url.h"

#include <emscripten.h>

#include <utility>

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
    frames() = std::move(frame);
    // 0: the browser's own pace (requestAnimationFrame); 1: the call does
    // not come back.
    emscripten_set_main_loop(onAnimationFrame, 0, 1);
    __builtin_unreachable();
}

void gameEnded(int exitCode) {
    EM_ASM({ if (Module["convoyEnded"]) Module["convoyEnded"]($0); }, exitCode);
}

bool openInNewTab(const std::string& url) {
    if (!web::isWebAddress(url)) return false;
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
}

} // namespace browser
