// Helper process for the save store tests. It works on a store file and is
// started (and, for the crash test, killed) by convoy_store_tests.
//
//   store_child write PATH KEY=VALUE...   set the keys, then exit normally
//   store_child burst PATH                flush a rising counter forever,
//                                         writing each flushed value to stdout
//   store_child hold PATH KEY=VALUE...    set and flush the keys, print "ready",
//                                         keep the store open until stdin ends
#include "platform/engine/store/pref_store.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int openFailed(const std::vector<std::string>& messages) {
    for (const auto& m : messages) std::fprintf(stderr, "store_child: %s\n", m.c_str());
    return messages.empty() ? 0 : 3;
}

int write(const char* path, int argc, char** argv, bool hold) {
    std::vector<std::string> messages;
    auto store = engine::PrefStore::open(path, messages);
    if (int rc = openFailed(messages)) return rc;
    for (int i = 0; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) return 2;
        store->setInt(std::string(argv[i], static_cast<size_t>(eq - argv[i])), std::atoi(eq + 1));
    }
    if (hold) {
        store->flush();
        std::printf("ready\n");
        std::fflush(stdout);
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
    }
    return 0; // the store flushes as it is destroyed
}

// Each round: one commit through tick(), then one flushed batch that must land
// whole. The value is reported only once flush() has returned.
int burst(const char* path) {
    std::vector<std::string> messages;
    auto store = engine::PrefStore::open(path, messages);
    if (int rc = openFailed(messages)) return rc;
    for (int32_t n = store->getInt("n") + 1;; ++n) {
        store->setInt("ticked", n);
        store->tick(1.0);
        store->setInt("n", n);
        store->setInt("neg", -n);
        store->setInt("slot" + std::to_string(n % 8), n);
        store->flush();
        if (!store->lastError().empty()) {
            std::fprintf(stderr, "store_child: %s\n", store->lastError().c_str());
            return 4;
        }
        if (::write(STDOUT_FILENO, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) return 5;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0) return write(argv[2], argc - 3, argv + 3, false);
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0) return write(argv[2], argc - 3, argv + 3, true);
    if (argc == 3 && std::strcmp(argv[1], "burst") == 0) return burst(argv[2]);
    std::fprintf(stderr, "usage: store_child write|hold PATH KEY=VALUE... | burst PATH\n");
    return 2;
}
