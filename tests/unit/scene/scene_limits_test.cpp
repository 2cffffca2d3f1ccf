// A scene file cannot take the machine's memory: one that expands without
// end (templates that each copy the one before twice) or generates texture
// after texture is refused with an error naming the file and the limit. Each
// runs in a child process held to 1 GiB of address space, so a file that
// escaped the limits would end the child, not the machine.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/engine/builtin_types.h"
#include "platform/engine/scene_loader.h"

#if defined(__SANITIZE_ADDRESS__)
#define CONVOY_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONVOY_TEST_ASAN 1
#endif
#endif

namespace {

// Templates T0..T<levels>, each holding two copies of the one before; the
// scene holds one copy of the last: 2^levels objects.
std::string templateBomb(int levels) {
    std::string t = R"({"templates": {"T0": {"name": "T0"})";
    for (int i = 1; i <= levels; ++i) {
        const std::string prev = "T" + std::to_string(i - 1), name = "T" + std::to_string(i);
        t += ", \"" + name + "\": {\"name\": \"" + name + "\", \"children\": [{\"instance\": \"" + prev +
             "\", \"name\": \"a\"}, {\"instance\": \"" + prev + "\", \"name\": \"b\"}]}";
    }
    return t + "}, \"objects\": [{\"instance\": \"T" + std::to_string(levels) + "\", \"name\": \"Root\"}]}";
}

// `count` generated textures of 1024 x 1024 (4 MiB each).
std::string textureFlood(int count) {
    std::string t = R"({"resources": {"textures": {)";
    for (int i = 0; i < count; ++i)
        t += (i ? ", " : "") + std::string("\"T") + std::to_string(i) +
             R"(": {"width": 1024, "height": 1024, "color": [1, 0, 0]})";
    return t + "}}, \"objects\": []}";
}

struct Checked {
    bool ended = false; // the child ended normally
    bool loaded = true;
    std::string error;
};

// Validates `text` as the scene file "Bomb.json" in a child process with a
// memory limit (not under AddressSanitizer, which reserves far more address
// space up front; its run still shows the limits hold).
Checked validateInAChild(const std::string& text) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
#ifndef CONVOY_TEST_ASAN
        const rlimit limit{std::size_t(1) << 30, std::size_t(1) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        engine::registerBuiltinTypes();
        std::string error;
        const bool ok = engine::validateSceneText(text, "assets/scenes/Bomb.json", error);
        const std::string report = (ok ? "1" : "0") + error;
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Checked c;
    c.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty();
    if (c.ended) {
        c.loaded = report[0] == '1';
        c.error = report.substr(1);
    }
    return c;
}

TEST(SceneLimits, AFileThatExpandsWithoutEndOrFloodsTexturesIsRefused) {
    const struct {
        const char* name;
        std::string text;
        const char* said;
    } cases[] = {
        {"templates that double 26 times", templateBomb(26), "expands to more than 100000 objects"},
        {"6000 generated 1024x1024 textures", textureFlood(6000), "textures take more than 256 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked r = validateInAChild(c.text);
        ASSERT_TRUE(r.ended) << "the check did not come back (out of memory?)";
        EXPECT_FALSE(r.loaded);
        EXPECT_NE(r.error.find("assets/scenes/Bomb.json: "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.said), std::string::npos) << r.error;
    }
    // Below the limits the same shapes load.
    std::string error;
    EXPECT_TRUE(engine::validateSceneText(templateBomb(10), "assets/scenes/Bomb.json", error)) << error;
}

} // namespace
