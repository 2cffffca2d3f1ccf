// Feeds arbitrary text to the scenario-script parser. Besides not crashing,
// every condition it accepts must read back the same from its description,
// since failure messages and `until` reports print conditions that way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/runner/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const runner::ParseResult r = runner::parseScript(text);
    if (r.errors.size() > runner::kMaxErrors) std::abort();
    for (const runner::ParseError& e : r.errors)
        if (e.line < 1 || e.message.empty()) std::abort();
    for (const runner::Command& c : r.commands) {
        if (c.op != runner::Op::Expect && c.op != runner::Op::Until) continue;
        const std::string shown = runner::describe(c.expect);
        std::string error;
        const auto again = runner::parseLine("expect " + shown, 1, error);
        if (!again || runner::describe(again->expect) != shown) {
            std::fprintf(stderr, "line %d does not read back\n  as written: %s\n  described:  %s\n  error: %s\n",
                         c.line, c.source.c_str(), shown.c_str(), error.c_str());
            std::abort();
        }
    }
    return 0;
}
