#include "platform/engine/store/pref_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using engine::PrefStore;

namespace {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "convoy-store-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::unique_ptr<PrefStore> openClean(const fs::path& p) {
    std::vector<std::string> messages;
    auto store = PrefStore::open(p, messages);
    for (const auto& m : messages) ADD_FAILURE() << "unexpected message: " << m;
    return store;
}

// Starts the helper process with its stdout on `outFd` (or inherited).
pid_t spawnChild(const std::vector<std::string>& args, int outFd = -1) {
    std::vector<std::string> all = {CONVOY_STORE_CHILD};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

TEST(PrefStore, ValuesSurviveCloseAndReopen) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    const std::map<std::string, int> expected = {
        {"Cash", 12},
        {"cash", -7}, // keys differ by case only
        {"Stage12_earnedStars", 3},
        {"", 1},
        {"Grüße", 2},
        {"max", std::numeric_limits<int32_t>::max()},
        {"min", std::numeric_limits<int32_t>::min()},
    };
    {
        auto store = openClean(file);
        EXPECT_EQ(store->path(), file);
        store->setInt("Cash", 999);
        store->flush();
        for (const auto& [k, v] : expected) store->setInt(k, v);
        EXPECT_EQ(store->getInt("Cash"), 12);
        EXPECT_EQ(store->getInt("CASH", 42), 42);
        EXPECT_FALSE(store->hasKey("CASH"));
    } // destroyed without flush(): closing saves
    auto store = openClean(file);
    EXPECT_EQ(store->snapshot(), expected);
    EXPECT_TRUE(store->hasKey("cash"));
    EXPECT_EQ(store->getInt("min", 5), std::numeric_limits<int32_t>::min());
}

TEST(PrefStore, AnotherProcessSeesWhatAProcessSaved) {
    TempDir tmp;
    const fs::path file = tmp.path() / "nested" / "folder" / "prefs.sqlite3";
    pid_t pid = spawnChild({"write", file.string(), "Cash=12", "Truck2_isLocked=0", "LevelPlayed=-2147483648"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    auto store = openClean(file);
    std::map<std::string, int> expected = {
        {"Cash", 12}, {"Truck2_isLocked", 0}, {"LevelPlayed", std::numeric_limits<int32_t>::min()}};
    EXPECT_EQ(store->snapshot(), expected);
}

TEST(PrefStore, DeleteAllIsSavedLikeAWrite) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    {
        auto store = openClean(file);
        store->setInt("GDPR_Consent", 1);
        store->setInt("Cash", 5);
        store->flush();
        store->deleteAll();
        EXPECT_TRUE(store->snapshot().empty());
        EXPECT_EQ(store->getInt("Cash", -1), -1);
    }
    {
        auto store = openClean(file);
        EXPECT_TRUE(store->snapshot().empty());
        store->setInt("Cash", 5);
        store->deleteAll();
        store->setInt("RateCount", 1); // written after the wipe: kept
    }
    auto store = openClean(file);
    EXPECT_EQ(store->snapshot(), (std::map<std::string, int>{{"RateCount", 1}}));
}

TEST(PrefStore, TickCommitsPendingWritesWithinASecond) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    auto store = openClean(file);
    store->setInt("Cash", 7);
    for (int frame = 0; frame < 60; ++frame) store->tick(1.0 / 60.0);

    // A second reader of the file sees the write while the game still runs.
    auto reader = openClean(file);
    EXPECT_EQ(reader->getInt("Cash"), 7);
    store->flush(); // nothing pending, but the commit above still has to reach the disk
    EXPECT_TRUE(store->lastError().empty()) << store->lastError();
}

// Each case leaves something at the store's path that is not a store, and
// returns the bytes that must survive at the moved-aside path.
struct DamageCase {
    const char* name;
    std::function<std::string(const fs::path&)> make;
};

std::string validStoreBytes(const fs::path& file) {
    {
        auto store = openClean(file);
        for (int i = 0; i < 400; ++i) store->setInt("key" + std::to_string(i), i);
    }
    return readFile(file);
}

const DamageCase kDamageCases[] = {
    {"random bytes",
     [](const fs::path& file) {
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         writeFile(file, bytes);
         return bytes;
     }},
    {"truncated store",
     [](const fs::path& file) {
         std::string bytes = validStoreBytes(file);
         if (bytes.size() < 8192) throw std::runtime_error("store too small to truncate");
         bytes.resize(bytes.size() / 2);
         writeFile(file, bytes);
         return bytes;
     }},
    {"empty file",
     [](const fs::path& file) {
         writeFile(file, "");
         return std::string();
     }},
    {"folder in its place",
     [](const fs::path& file) {
         fs::create_directory(file);
         writeFile(file / "note.txt", "keep me");
         return std::string("keep me");
     }},
    {"another program's database",
     [](const fs::path& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a','b');", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
         return readFile(file);
     }},
};

TEST(PrefStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.sqlite3";
        const std::string original = c.make(file);

        std::vector<std::string> messages;
        auto store = PrefStore::open(file, messages);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->path(), file);
        EXPECT_TRUE(store->snapshot().empty());

        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(tmp.path())) {
            if (e.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0) aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        const fs::path kept = fs::is_directory(aside[0]) ? aside[0] / "note.txt" : aside[0];
        EXPECT_EQ(readFile(kept), original);

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(file.string() + " "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(aside[0].string()), std::string::npos) << messages[0];

        store->setInt("Cash", 3);
        store.reset();
        EXPECT_EQ(openClean(file)->snapshot(), (std::map<std::string, int>{{"Cash", 3}}));
    }
}

TEST(PrefStore, LeftoverJournalWithoutItsStoreIsNotAdopted) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    // Capture a write-ahead log holding a committed entry, then lose its
    // database file.
    const fs::path other = tmp.path() / "other.sqlite3";
    {
        auto store = openClean(other);
        store->setInt("Cash", 9);
        store->flush();
        fs::copy_file(fs::path(other.string() + "-wal"), fs::path(file.string() + "-wal"));
    }
    const std::string wal = readFile(file.string() + "-wal");
    ASSERT_FALSE(wal.empty());

    std::vector<std::string> messages;
    auto store = PrefStore::open(file, messages);
    EXPECT_TRUE(store->snapshot().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
    bool found = false;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite3.damaged-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == "-wal") {
            found = true;
            EXPECT_EQ(readFile(e.path()), wal);
        }
    }
    EXPECT_TRUE(found);
}

TEST(PrefStore, UnwritableLocationFallsBackToMemory) {
    TempDir tmp;
    writeFile(tmp.path() / "file", "x");
    const fs::path file = tmp.path() / "file" / "prefs.sqlite3"; // a folder that cannot exist

    std::vector<std::string> messages;
    auto store = PrefStore::open(file, messages);
    ASSERT_TRUE(store);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("memory"), std::string::npos) << messages[0];
    EXPECT_TRUE(store->path().empty());
    store->setInt("Cash", 4);
    store->flush();
    store->tick(2.0);
    EXPECT_EQ(store->getInt("Cash"), 4);
    EXPECT_EQ(readFile(tmp.path() / "file"), "x");
}

TEST(PrefStore, DefaultPathFollowsTheEnvironment) {
    TempDir tmp;
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"CONVOY_PREFS", "XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    const fs::path home = tmp.path() / "home";
    const fs::path xdg = tmp.path() / "xdg";
    const fs::path named = tmp.path() / "named" / "mine.sqlite3";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("CONVOY_PREFS");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::defaultStorePath(), home / ".local/share/convoy/prefs.sqlite3");
    EXPECT_TRUE(fs::is_directory(home / ".local/share/convoy"));
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(engine::defaultStorePath(), xdg / "convoy/prefs.sqlite3");
    ::setenv("CONVOY_PREFS", named.c_str(), 1);
    EXPECT_EQ(engine::defaultStorePath(), named);

    for (const auto& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

// Kills a process that flushes as fast as it can at random instants and checks
// after every kill that the store opens cleanly and holds every flushed batch
// whole. Every third kill hits a process that starts on a new file, anywhere
// from its start-up (while it creates the file) to its first flushes; the
// others continue one long-lived file, killed while flushes are under way.
TEST(PrefStore, KillAtAnyInstantKeepsEveryFlushedValue) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int kKills = 60;
    int32_t stored = 0;
    int runsThatFlushed = 0;
    for (int run = 0; run < kKills; ++run) {
        const bool fresh = run % 3 == 0;
        const fs::path target = fresh ? tmp.path() / ("new" + std::to_string(run) + ".sqlite3") : file;
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        pid_t pid = spawnChild({"burst", target.string()}, fds[1]);
        ::close(fds[1]);
        ASSERT_GT(pid, 0);

        std::string reported;
        auto readSome = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            char buf[4096];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            reported.append(buf, static_cast<size_t>(n));
            return true;
        };
        using Clock = std::chrono::steady_clock;
        auto deadline = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng));
        if (!fresh) {
            auto waitLimit = Clock::now() + std::chrono::seconds(10);
            while (reported.size() < sizeof(int32_t) && Clock::now() < waitLimit) readSome(50);
            deadline = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng));
        }
        while (Clock::now() < deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            readSome(static_cast<int>(left));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "helper ended on its own, status " << status;
        while (readSome(1000)) {
        }
        ::close(fds[0]);

        int32_t lastFlushed = 0;
        if (reported.size() >= sizeof lastFlushed) {
            std::memcpy(&lastFlushed, reported.data() + (reported.size() / sizeof lastFlushed - 1) * sizeof lastFlushed,
                        sizeof lastFlushed);
            ++runsThatFlushed;
        }

        SCOPED_TRACE("run " + std::to_string(run) + ", last flushed " + std::to_string(lastFlushed));
        auto store = openClean(target);
        const int32_t n = store->getInt("n");
        EXPECT_GE(n, lastFlushed);
        if (!fresh) {
            EXPECT_GE(n, stored) << "the store went back in time";
            stored = n;
        }
        EXPECT_EQ(store->getInt("neg"), -n);
        const int ticked = store->getInt("ticked");
        EXPECT_TRUE(ticked == n || ticked == n + 1) << "ticked " << ticked << " n " << n;
        for (int32_t i = std::max(1, n - 7); i <= n; ++i) EXPECT_EQ(store->getInt("slot" + std::to_string(i % 8)), i);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(runsThatFlushed, kKills / 2);
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
}

} // namespace
