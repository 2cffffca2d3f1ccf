/*
 * Checks the integer store by writing values, then closing, flushing, killing or blocking it, and
 * opening the file again to see what arrived. Tests that expect no trouble open through openClean,
 * which turns any message into a failure; the others call PrefStore::open and examine the
 * messages. Where a second process is needed, the tests spawn a helper or the game itself and
 * follow it through pipes, output files and its wait status. Full-disk and read-only cases run on
 * a SmallDisk and skip themselves where none is available. Folders and disks are declared before
 * the stores on them, so the stores are destroyed first.
 */
#include "platform/engine/store/pref_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "unit/store/small_disk.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

// POSIX leaves this declaration to the program. Children are started with it, so a setenv made
// here before a spawn reaches them.
extern char** environ;

namespace fs = std::filesystem;
using engine::PrefStore;

namespace {

// A folder of its own for a test, removed with all its contents when the object goes out of scope.
// Declare it before any store inside it, so that the store closes while the folder still exists.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "convoy-store-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // path is final only after the call.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
    }
    ~TempDir() {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// A file that cannot be opened reads as an empty string, so a comparison with its contents means
// something only if the expected bytes are known not to be empty.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // bytes can be read back at once.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A message is a non-fatal failure: the store is still returned, and the caller's later checks run
// and add their own detail.
std::unique_ptr<PrefStore> openClean(const fs::path& p) {
    std::vector<std::string> messages;
    auto store = PrefStore::open(p, messages);
    for (const auto& m : messages) ADD_FAILURE() << "unexpected message: " << m;
    return store;
}

// Starts `program` with its stdin, stdout and stderr on the given
// descriptors (or inherited).
pid_t spawnProgram(std::vector<std::string> all, int outFd = -1, int inFd = -1, int errFd = -1) {
    // The pointers lead into the strings of `all`. It is taken by value, which makes them writable
    // and keeps them alive until the spawn call returns.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 does not carry the close-on-exec flag. A pipe opened with
    // O_CLOEXEC thus reaches the child as its standard stream, while the original descriptor is
    // closed there.
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    if (inFd >= 0) posix_spawn_file_actions_adddup2(&actions, inFd, STDIN_FILENO);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno. Callers see -1 and test for a
    // pid above 0.
    return rc == 0 ? pid : -1;
}

// Starts the helper process with its stdout on `outFd` (or inherited).
pid_t spawnChild(const std::vector<std::string>& args, int outFd = -1, int inFd = -1) {
    // The first entry is both argv[0] and the path that gets executed, so the helper must come
    // before its arguments.
    std::vector<std::string> all = {CONVOY_STORE_CHILD};
    all.insert(all.end(), args.begin(), args.end());
    return spawnProgram(std::move(all), outFd, inFd);
}

TEST(PrefStore, ValuesSurviveCloseAndReopen) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    // The awkward keys and values: two that differ in case, an empty key, one outside ASCII, and
    // both ends of the 32-bit range.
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
        // 999 is committed first, so reading 12 after the reopen shows that a later write replaces
        // a row already in the file.
        store->setInt("Cash", 999);
        store->flush();
        for (const auto& [k, v] : expected) store->setInt(k, v);
        EXPECT_EQ(store->getInt("Cash"), 12);
        // "CASH" was never written, so the caller's default of 42 comes back. A store that ignored
        // case would return 12 or -7.
        EXPECT_EQ(store->getInt("CASH", 42), 42);
        EXPECT_FALSE(store->hasKey("CASH"));
    } // destroyed without flush(): closing saves
    auto store = openClean(file);
    EXPECT_EQ(store->snapshot(), expected);
    EXPECT_TRUE(store->hasKey("cash"));
    // The default of 5 must lose to a stored value, even the smallest one.
    EXPECT_EQ(store->getInt("min", 5), std::numeric_limits<int32_t>::min());
}

TEST(PrefStore, AnotherProcessSeesWhatAProcessSaved) {
    TempDir tmp;
    // Neither folder exists yet, so the helper's open has to create both.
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
        // At this point both values are in the file, so the wipe has to remove committed rows, not
        // just forget pending writes.
        store->deleteAll();
        EXPECT_TRUE(store->snapshot().empty());
        EXPECT_EQ(store->getInt("Cash", -1), -1);
    }
    {
        auto store = openClean(file);
        EXPECT_TRUE(store->snapshot().empty());
        // Here a write, a wipe and another write follow with no flush between them. Their order
        // has to survive: otherwise Cash would come back or RateCount would be lost.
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
    // Sixty ticks of 1/60 add up to about one second of game time, with no flush() to help.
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
        // 400 keys make the file large enough for the truncation case, which refuses to work with
        // less than 8192 bytes.
        for (int i = 0; i < 400; ++i) store->setInt("key" + std::to_string(i), i);
    }
    // Read after the inner block has destroyed the store, because closing is what saves the
    // values.
    return readFile(file);
}

// A valid store with `sql` run on it.
std::string withSchema(const fs::path& file, const char* sql) {
    // Called for the file it leaves behind; the returned bytes are not needed here.
    validStoreBytes(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied into a string before being released with
        // sqlite3_free.
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error(why);
    }
    // Closed before the file is read, so that the returned bytes include the change to the schema.
    sqlite3_close(db);
    return readFile(file);
}

const DamageCase kDamageCases[] = {
    {"random bytes",
     [](const fs::path& file) {
         // The fixed seed gives the same 8192 bytes on each run, so a failure can be repeated.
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
         // The first half keeps the SQLite header but loses later pages, so a look at the header
         // alone would take the file for a good one.
         bytes.resize(bytes.size() / 2);
         writeFile(file, bytes);
         return bytes;
     }},
    {"empty file",
     [](const fs::path& file) {
         writeFile(file, "");
         // SQLite itself accepts a file of zero bytes as a new, empty database. The store has to
         // notice this case on its own.
         return std::string();
     }},
    {"another program's database",
     [](const fs::path& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         // The table has the store's name but other columns, so finding a table called prefs does
         // not prove that the file is a store.
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a','b');", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
         return readFile(file);
     }},
    // A save file with objects of someone else's in its schema.
    {"a trigger that rewrites a value", [](const fs::path& file) {
         // With this trigger in place, an update that sets Cash to 12 would leave -1 in the file
         // without any error.
         return withSchema(file, "CREATE TRIGGER keep AFTER UPDATE ON prefs BEGIN "
                                 "UPDATE prefs SET value = -1 WHERE key = 'Cash'; END");
     }},
    {"a trigger that never ends", [](const fs::path& file) {
         // The recursive query has no end condition: i runs 1, 2, 3 and on, so the first insert
         // into such a file would not return.
         return withSchema(file, "CREATE TRIGGER grow AFTER INSERT ON prefs BEGIN INSERT INTO prefs "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                 "SELECT 'k' || i, i FROM n; END");
     }},
    {"a view", [](const fs::path& file) { return withSchema(file, "CREATE VIEW cash AS SELECT * FROM prefs"); }},
    {"another table", [](const fs::path& file) { return withSchema(file, "CREATE TABLE notes(t TEXT)"); }},
    {"an index", [](const fs::path& file) { return withSchema(file, "CREATE INDEX byValue ON prefs(value)"); }},
};

TEST(PrefStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so the count of moved-aside files below starts from an empty
        // folder for each case.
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
            // rfind with position 0 matches at the start of the name only. What follows "damaged-"
            // is left open.
            if (e.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0) aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        const fs::path kept = fs::is_directory(aside[0]) ? aside[0] / "note.txt" : aside[0];
        EXPECT_EQ(readFile(kept), original);

        ASSERT_EQ(messages.size(), 1u);
        // The space matters: the path also begins the moved-aside name, as in
        // "prefs.sqlite3.damaged-", and without it that name alone would satisfy the check.
        EXPECT_NE(messages[0].find(file.string() + " "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(aside[0].string()), std::string::npos) << messages[0];

        // The replacement must be a working store: its value has to survive a reopen that gives no
        // message and brings back none of the old keys.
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
        // The flush puts the entry into the -wal file. The copy is taken while the store is open,
        // since SQLite normally folds in and removes the log when the last connection closes.
        store->flush();
        fs::copy_file(fs::path(other.string() + "-wal"), fs::path(file.string() + "-wal"));
    }
    const std::string wal = readFile(file.string() + "-wal");
    // Without this, a failed copy would read as an empty string and the later comparison could
    // pass on nothing.
    ASSERT_FALSE(wal.empty());

    std::vector<std::string> messages;
    auto store = PrefStore::open(file, messages);
    EXPECT_TRUE(store->snapshot().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
    bool found = false;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
        const std::string name = e.path().filename().string();
        // The name must start with the moved-aside prefix and end in "-wal". The size test keeps
        // the subtraction from wrapping round on a short name.
        if (name.rfind("prefs.sqlite3.damaged-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == "-wal") {
            found = true;
            EXPECT_EQ(readFile(e.path()), wal);
        }
    }
    EXPECT_TRUE(found);
}

TEST(PrefStore, UnwritableLocationFallsBackToMemory) {
    TempDir tmp;
    // A plain file stands where a folder is needed, so creating the store fails even for a user
    // whom permission bits do not stop.
    writeFile(tmp.path() / "file", "x");
    const fs::path file = tmp.path() / "file" / "prefs.sqlite3"; // a folder that cannot exist

    std::vector<std::string> messages;
    auto store = PrefStore::open(file, messages);
    ASSERT_TRUE(store);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("memory"), std::string::npos) << messages[0];
    // An empty path is how a store shows that it has no file behind it.
    EXPECT_TRUE(store->path().empty());
    store->setInt("Cash", 4);
    store->flush();
    // Two seconds is more than the time after which pending writes are committed, so this also
    // covers an automatic commit with no file.
    store->tick(2.0);
    EXPECT_EQ(store->getInt("Cash"), 4);
    EXPECT_EQ(readFile(tmp.path() / "file"), "x");
}

TEST(PrefStore, DefaultPathFollowsTheEnvironment) {
    TempDir tmp;
    // The optional keeps a variable that was not set apart from one set to an empty string, so
    // each can be put back as it was.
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
    // The variables are added one at a time while the earlier ones stay set, which shows the
    // precedence: CONVOY_PREFS wins over XDG_DATA_HOME, and that wins over HOME.
    EXPECT_EQ(engine::defaultStorePath(), home / ".local/share/convoy/prefs.sqlite3");
    // Asking for the path has already created its folder.
    EXPECT_TRUE(fs::is_directory(home / ".local/share/convoy"));
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(engine::defaultStorePath(), xdg / "convoy/prefs.sqlite3");
    ::setenv("CONVOY_PREFS", named.c_str(), 1);
    EXPECT_EQ(engine::defaultStorePath(), named);

    // The checks above are EXPECT, not ASSERT, so a failure still reaches this loop and later
    // tests get the old environment back.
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
    // Each execution draws new kill times. The seed goes into the trace so that a failing run's
    // delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int kKills = 60;
    // The value of n found after the last kill of the long-lived file. It may grow from run to run
    // but not fall.
    int32_t stored = 0;
    int runsThatFlushed = 0;
    for (int run = 0; run < kKills; ++run) {
        // Runs 0, 3, 6 and so on start a new file: 20 of the 60. The other 40 share one file.
        const bool fresh = run % 3 == 0;
        const fs::path target = fresh ? tmp.path() / ("new" + std::to_string(run) + ".sqlite3") : file;
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        // The parent closes its copy of the write end right after this. Otherwise the pipe would
        // stay open after the child's death and the drain below would not see its end.
        pid_t pid = spawnChild({"burst", target.string()}, fds[1]);
        ::close(fds[1]);
        ASSERT_GT(pid, 0);

        std::string reported;
        // Returns false on a timeout, an error or the end of the pipe, and true if bytes were
        // added.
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
        // The long-lived file first waits, for at most ten seconds, until four bytes have come,
        // which is one reported flush. The delay is then drawn anew, so start-up time does not use
        // it up.
        if (!fresh) {
            auto waitLimit = Clock::now() + std::chrono::seconds(10);
            while (reported.size() < sizeof(int32_t) && Clock::now() < waitLimit) readSome(50);
            deadline = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng));
        }
        // Reading goes on during the delay, so the child does not stall on a full pipe. Less than
        // a millisecond left rounds to 0, which polls without waiting.
        while (Clock::now() < deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            readSome(static_cast<int>(left));
        }
        // SIGKILL cannot be caught, so the child gets no chance to save or close anything.
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "helper ended on its own, status " << status;
        // Bytes written before the kill stay in the pipe. They must all be read, or the last
        // reported flush would be judged too low.
        while (readSome(1000)) {
        }
        ::close(fds[0]);

        int32_t lastFlushed = 0;
        // Takes the last whole number and ignores a cut-off tail. With 10 bytes, 10 / 4 is 2, so
        // the copy starts at (2 - 1) * 4 = 4 and uses bytes 4 to 7.
        if (reported.size() >= sizeof lastFlushed) {
            std::memcpy(&lastFlushed, reported.data() + (reported.size() / sizeof lastFlushed - 1) * sizeof lastFlushed,
                        sizeof lastFlushed);
            ++runsThatFlushed;
        }

        SCOPED_TRACE("run " + std::to_string(run) + ", last flushed " + std::to_string(lastFlushed));
        auto store = openClean(target);
        const int32_t n = store->getInt("n");
        // More than the last report is fine, because the kill can fall between a commit and its
        // report. Less means that a flushed value was lost.
        EXPECT_GE(n, lastFlushed);
        if (!fresh) {
            EXPECT_GE(n, stored) << "the store went back in time";
            stored = n;
        }
        // Must mirror n exactly. If one changed without the other, half a batch would have been
        // stored.
        EXPECT_EQ(store->getInt("neg"), -n);
        const int ticked = store->getInt("ticked");
        // This key may be one step ahead of n: with n at 41, both 41 and 42 pass.
        EXPECT_TRUE(ticked == n || ticked == n + 1) << "ticked " << ticked << " n " << n;
        // Eight slots are reused in turn, so the last eight numbers can be checked. For n = 10, i
        // runs from 3 to 10, with 8 in slot0 and 10 in slot2. For n = 3 it starts at 1, and for n
        // = 0 nothing is checked.
        for (int32_t i = std::max(1, n - 7); i <= n; ++i) EXPECT_EQ(store->getInt("slot" + std::to_string(i % 8)), i);
        // Later runs may continue the same file, so one fault would be reported again and again.
        if (::testing::Test::HasFailure()) break;
    }
    // Kills that all landed before a first flush would prove little, so at least 30 of the 60 runs
    // must have reported one.
    EXPECT_GE(runsThatFlushed, kKills / 2);
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
}

// Only a regular file can be a damaged save: anything else at the path is
// left as it is, and the store is refused.
TEST(PrefStore, SomethingThatIsNoFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); writeFile(p / "note.txt", "keep me"); },
         fs::file_type::directory},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, fs::file_type::character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.sqlite3";
        c.make(file);
        std::vector<std::string> messages;
        // A plain open of a FIFO for reading blocks until a writer appears, so this call returns
        // only if the kind of file is dealt with first.
        auto store = PrefStore::open(file, messages);
        EXPECT_TRUE(store->refused());
        EXPECT_TRUE(store->path().empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(file.string() + " is "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("left untouched"), std::string::npos) << messages[0];
        // The write is accepted in memory, and neither it nor the closing on the next line may
        // touch what is at the path.
        store->setInt("Cash", 1);
        store.reset();
        // status() follows links, so the link to the device counts as a character device and not
        // as a link.
        EXPECT_EQ(fs::status(file).type(), c.type);
        EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
        // Exact equality also rules out a lock file, a journal or a moved-aside copy next to the
        // object.
        EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite3"});
    }
}

// The file is deleted, or another put in its place, while the game runs:
// the next commit writes everything the game holds to the file at the path.
TEST(PrefStore, ASaveFileDeletedOrReplacedWhileInUseIsWrittenAgain) {
    struct Case {
        const char* name;
        bool replace;     // another store is moved over the path, else the file is deleted
        bool writeAfter;  // a change follows, else only closing commits
    };
    const Case cases[] = {
        {"deleted, then a change", false, true},
        {"deleted, nothing changes after", false, false},
        {"replaced, then a change", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.sqlite3";
        auto store = openClean(file);
        store->setInt("Cash", 5);
        store->setInt("Truck2", 1);
        store->flush();
        if (c.replace) {
            const fs::path other = tmp.path() / "other.sqlite3";
            // The temporary store is destroyed at the end of this statement, so its 99 is saved
            // before the file is moved.
            openClean(other)->setInt("Cash", 99);
            fs::rename(other, file);
        } else {
            // The log and shared-memory files go as well. Removing a name that does not exist is
            // not an error here.
            for (const char* side : {"", "-wal", "-shm"}) fs::remove(file.string() + side);
        }
        std::map<std::string, int> expected = {{"Cash", 5}, {"Truck2", 1}};
        if (c.writeAfter) {
            // Only Cash changes, yet Truck2 is expected in the new file too: writing just the
            // pending change would lose it.
            store->setInt("Cash", 6);
            expected["Cash"] = 6;
            store->flush();
        } else {
            // Nothing is pending in this case, so closing has to notice by itself that the file is
            // gone.
            store->close();
        }
        EXPECT_FALSE(store->hasUnsaved()) << store->unsavedSummary();
        const std::vector<std::string> said = store->takeMessages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("Save file " + file.string() + (c.replace ? " was replaced" : " was deleted")),
                  std::string::npos) << said[0];
        store.reset();
        EXPECT_EQ(openClean(file)->snapshot(), expected);
    }
}

// ---- a full disk, a read-only folder, a second game ------------------------------

using State = PrefStore::State;
using store_test::SmallDisk;

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body; in a helper function it would end only the helper.
#define NEED_SMALL_DISK()                                                      \
    do {                                                                       \
        std::string why;                                                       \
        if (!SmallDisk::available(why)) GTEST_SKIP() << "needs a tmpfs: " << why; \
    } while (0)

constexpr std::size_t kSmallDisk = 80 * 1024;
// Compared as a whole with problem() and searched for in the game's output, so a change of the
// wording has to be made here too.
const char* const kDiskFullNotice =
    "Progress cannot be saved: the disk is full; it will be saved when space is free";

// The offset makes the values differ from the plain index: numberedKeys(2, 7) gives
// Stage0_earnedStars = 7 and Stage1_earnedStars = 8.
std::map<std::string, int> numberedKeys(int n, int offset) {
    std::map<std::string, int> out;
    for (int i = 0; i < n; ++i) out["Stage" + std::to_string(i) + "_earnedStars"] = i + offset;
    return out;
}

TEST(PrefStoreDisk, WritesOnAFullDiskWaitInMemoryAndLandWhenSpaceReturns) {
    NEED_SMALL_DISK();
    SmallDisk disk(kSmallDisk);
    const fs::path file = disk.path() / "prefs.sqlite3";
    auto store = openClean(file);
    store->setInt("Cash", 1);
    store->flush();
    // Establishes that saving worked before the disk was filled, so the later DiskFull state comes
    // from the filling.
    ASSERT_EQ(store->state(), State::Saving);

    disk.fill();
    std::map<std::string, int> expected = numberedKeys(300, 0);
    for (const auto& [k, v] : expected) store->setInt(k, v);
    store->setInt("Cash", 2);
    // A second of ticks lets an automatic commit come due on the full disk. The writes have to
    // stay in memory after it fails.
    for (int frame = 0; frame < 60; ++frame) store->tick(1.0 / 60);
    store->setInt("Cash", 3); // the later write wins
    store->flush();
    EXPECT_EQ(store->state(), State::DiskFull);
    EXPECT_EQ(store->problem(), kDiskFullNotice);
    EXPECT_NE(store->lastError().find(file.string()), std::string::npos) << store->lastError();
    EXPECT_TRUE(store->hasUnsaved());
    EXPECT_EQ(store->getInt("Cash"), 3);

    disk.free();
    // No flush() here: one tick of the automatic delay must be enough for the store to try again
    // and recover.
    store->tick(PrefStore::kAutoCommitDelay);
    EXPECT_EQ(store->state(), State::Saving) << store->lastError();
    EXPECT_TRUE(store->problem().empty());
    EXPECT_FALSE(store->hasUnsaved());
    store.reset();

    // The file ends up with 301 keys: the 300 written on the full disk and the newest Cash.
    expected["Cash"] = 3;
    EXPECT_EQ(openClean(file)->snapshot(), expected);
}

// Fills the disk so that not even folding the store's log into its file
// frees room.
void fillPastTheLog(SmallDisk& disk, const fs::path& file) {
    disk.fill();
    // A separate connection folds the log into the main file and cuts it to zero length. A failure
    // is not reported, and the handle is closed in either case.
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
    // Takes the room that the shortened log has just given back.
    disk.fill();
}

// The store's own log never fills a small disk: every one of 300 changes,
// each flushed, reaches the file.
TEST(PrefStoreDisk, EveryChangeIsSavedOnASmallDisk) {
    NEED_SMALL_DISK();
    // 80 KiB and 1 MiB. Each flush commits on its own, so a log that kept growing over 300 of them
    // could use up the smaller disk.
    for (const std::size_t size : {kSmallDisk, std::size_t{1024} * 1024}) {
        SCOPED_TRACE(std::to_string(size / 1024) + " KiB");
        SmallDisk disk(size);
        const fs::path file = disk.path() / "prefs.sqlite3";
        auto store = openClean(file);
        constexpr int kChanges = 300;
        int saved = 0;
        for (int i = 1; i <= kChanges; ++i) {
            store->setInt("Cash", i);
            store->flush();
            // Counted after each flush, because a later success would hide an earlier change that
            // had to wait.
            if (!store->hasUnsaved()) ++saved;
        }
        std::printf("%zu KiB: %d of %d changes saved\n", size / 1024, saved, kChanges);
        EXPECT_EQ(saved, kChanges) << store->lastError();
        store.reset();
        EXPECT_EQ(openClean(file)->getInt("Cash"), kChanges);
    }
}

TEST(PrefStoreDisk, ClosingOnAFullDiskSaysWhatWasNotSaved) {
    NEED_SMALL_DISK();
    SmallDisk disk(kSmallDisk);
    const fs::path file = disk.path() / "prefs.sqlite3";
    auto store = openClean(file);
    store->setInt("Cash", 1);
    store->flush();
    // A plain fill would leave the store a way out: folding in its own log could make room for
    // some writes.
    fillPastTheLog(disk, file);
    // More than any space the store could free by itself takes.
    for (const auto& [k, v] : numberedKeys(3000, 7)) store->setInt(k, v);
    store->setInt("Cash", 2);
    store->close();

    // The summary is asked for after close(), so the object has to keep its unsaved values until
    // it is destroyed.
    const std::string said = store->unsavedSummary();
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find("the disk is full"), std::string::npos) << said;
    EXPECT_NE(said.find("\"Cash\" = 2"), std::string::npos) << said;
    EXPECT_NE(said.find("and 2989 more"), std::string::npos) << said; // 3001 writes, 12 named
    disk.free();
    // The file still holds just the value from before. None of the 3001 writes may have arrived,
    // not even some of them.
    EXPECT_EQ(openClean(file)->snapshot(), (std::map<std::string, int>{{"Cash", 1}}));
}

// A store that cannot be written when the game starts is read, played on in
// memory and saved once it can be written.
struct UnwritableCase {
    const char* name;
    State state;
    const char* said; // in the message at open
    // block runs before the store is opened. unblock runs while that same store is still open, so
    // recovery needs no new open.
    std::function<void(SmallDisk&)> block, unblock;
};

const UnwritableCase kUnwritableCases[] = {
    {"full disk", State::DiskFull, "when space is free", [](SmallDisk& d) { d.fill(); },
     [](SmallDisk& d) { d.free(); }},
    {"read-only folder", State::ReadOnly, "until its folder is writable", [](SmallDisk& d) { d.setReadOnly(true); },
     [](SmallDisk& d) { d.setReadOnly(false); }},
};

TEST(PrefStoreDisk, UnwritableStoreIsLoadedAndSavedOnceItCanBe) {
    NEED_SMALL_DISK();
    for (const UnwritableCase& c : kUnwritableCases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(kSmallDisk);
        const fs::path file = disk.path() / "prefs.sqlite3";
        const std::map<std::string, int> saved = {{"Cash", 12}, {"Truck2", 1}, {"LevelPlayed", 4}};
        {
            auto store = openClean(file);
            for (const auto& [k, v] : saved) store->setInt(k, v);
        }
        c.block(disk);

        std::vector<std::string> messages;
        auto store = PrefStore::open(file, messages);
        // Being unable to write must not stop the saved values from being read.
        EXPECT_EQ(store->snapshot(), saved);
        EXPECT_EQ(store->state(), c.state) << store->problem();
        EXPECT_FALSE(store->problem().empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0];

        store->setInt("Cash", 13);
        store->flush();
        // A whole reopen delay passes while the disk is still blocked. The attempt has to fail
        // without dropping the new Cash.
        store->tick(PrefStore::kReopenDelay);
        EXPECT_TRUE(store->hasUnsaved());

        c.unblock(disk);
        // The same delay again, now with the obstacle gone, has to bring the store back and save
        // the change.
        store->tick(PrefStore::kReopenDelay);
        EXPECT_EQ(store->state(), State::Saving) << store->lastError();
        EXPECT_FALSE(store->hasUnsaved());
        store.reset();

        std::map<std::string, int> expected = saved;
        expected["Cash"] = 13;
        EXPECT_EQ(openClean(file)->snapshot(), expected);
        // A file that cannot be written is not a damaged one, so nothing may have been moved
        // aside.
        for (const auto& e : fs::directory_iterator(disk.path()))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    }
}

// A helper process that keeps a store open until the pipe to it closes.
class Holder {
public:
    // Returns once the helper has printed a line or closed its output. Check ready() before
    // relying on the file being held.
    Holder(const fs::path& file, const std::vector<std::string>& keys) {
        int out[2], in[2];
        // Close-on-exec keeps children started later, such as a game, from inheriting the write
        // end of the input pipe. With a copy of it open elsewhere, closing ours would not end the
        // helper.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> args = {"hold", file.string()};
        args.insert(args.end(), keys.begin(), keys.end());
        pid_ = spawnChild(args, out[1], in[0]);
        ::close(out[1]);
        ::close(in[0]);
        // The helper runs for as long as this end stays open, because closing it is what gives the
        // helper its end of input.
        input_ = in[1];
        // Read one byte at a time up to the newline. If the helper dies first, the read returns 0,
        // the loop ends and ready_ stays false.
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
        ::close(out[0]);
        ready_ = line == "ready\n";
    }
    ~Holder() { release(); }
    bool ready() const { return ready_; }
    int release() { // ends the helper; its exit status
        // Makes a second call harmless: a test can release early and read the status, and the
        // destructor then does nothing. A helper that failed to start gives -1.
        if (pid_ < 0) return status_;
        ::close(input_);
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
    bool ready_ = false;
};

TEST(PrefStore, ASecondProcessOnTheSameStoreReadsItButNeverWrites) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    Holder first(file, {"Cash=7", "Truck2=1"});
    ASSERT_TRUE(first.ready());

    std::vector<std::string> messages;
    auto second = PrefStore::open(file, messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Another Convoy is using " + file.string()), std::string::npos) << messages[0];
    EXPECT_EQ(second->state(), State::Locked);
    // The values can be read, but an empty path shows that this store does not save to the file.
    EXPECT_TRUE(second->path().empty());
    EXPECT_EQ(second->snapshot(), (std::map<std::string, int>{{"Cash", 7}, {"Truck2", 1}}));
    // The write is tried through flush and close alike. The 7 read at the end shows that neither
    // let the 1000 through.
    second->setInt("Cash", 1000);
    second->flush();
    second->close();
    EXPECT_NE(second->unsavedSummary().find("another Convoy is using it"), std::string::npos)
        << second->unsavedSummary();

    // Another file is not held.
    openClean(tmp.path() / "elsewhere.sqlite3")->setInt("Cash", 1);

    // The holder has to be gone before the next open, which expects a store that saves and gives
    // no message.
    const int status = first.release();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    auto after = openClean(file);
    EXPECT_EQ(after->getInt("Cash"), 7);
    EXPECT_EQ(after->state(), State::Saving);
}

// The lock belongs to the file: removing a lock file, or reaching the file
// by another name, does not let a second game write to it.
TEST(PrefStore, TheLockHoldsWhateverNameReachesTheFile) {
    struct Case {
        const char* name;
        // Runs while the first process holds the file, and returns the path by which the second
        // one tries to reach it.
        std::function<fs::path(const fs::path&)> otherName;
    };
    const Case cases[] = {
        {"lock file removed", [](const fs::path& f) { fs::remove(f.string() + ".lock"); return f; }},
        {"symbolic link", [](const fs::path& f) {
             const fs::path l = f.parent_path() / "link.sqlite3";
             fs::create_symlink(f, l);
             return l;
         }},
        {"hard link", [](const fs::path& f) {
             const fs::path l = f.parent_path() / "hard.sqlite3";
             fs::create_hard_link(f, l);
             return l;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.sqlite3";
        Holder first(file, {"Cash=5"});
        ASSERT_TRUE(first.ready());
        const fs::path other = c.otherName(file);

        std::vector<std::string> messages;
        auto second = PrefStore::open(other, messages);
        EXPECT_EQ(second->state(), State::Locked) << (messages.empty() ? "" : messages[0]);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Another Convoy is using " + other.string()), std::string::npos) << messages[0];
        second->setInt("Cash", 100);
        second->close();
        // release() gives the raw wait status, where 0 means a normal exit with code 0.
        EXPECT_EQ(first.release(), 0);
        EXPECT_EQ(openClean(file)->getInt("Cash"), 5);
    }
}

TEST(PrefStore, LeftoversOfAKilledCreationAreRemovedOnOpen) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    openClean(file)->setInt("Cash", 5);
    // The id of a process that has ended.
    pid_t gone = spawnChild({"no-such-command"});
    ASSERT_GT(gone, 0);
    int status = 0;
    ::waitpid(gone, &status, 0);
    const std::string stale = file.string() + ".new-" + std::to_string(gone);
    // Two near misses that must stay: "x1" is not a process number, and the other name belongs to
    // a different store.
    const std::vector<std::string> kept = {file.string() + ".new-x1", (tmp.path() / "other.sqlite3.new-12").string()};
    for (const auto& name : {stale, stale + "-journal"}) writeFile(name, "half-made");
    for (const auto& name : kept) writeFile(name, "not ours");

    // openClean also shows that the tidying is done without a message.
    EXPECT_EQ(openClean(file)->getInt("Cash"), 5);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stale + "-journal"));
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

// ---- the game on such a store --------------------------------------------------------

struct GameRun {
    // Stays -1 if the game could not be started; exitCode() then returns -1 too.
    int status = -1;
    std::string out, err;
};

// Plays `script` headless with the store at `prefs`.
GameRun playGame(const fs::path& dir, const std::string& script, const fs::path& prefs) {
    const fs::path scriptFile = dir / "run.scn";
    // The output goes to files because the parent simply waits for the end. With pipes that nobody
    // reads, a talkative game could block for good.
    const fs::path outFile = dir / "out.txt", errFile = dir / "err.txt";
    writeFile(scriptFile, script);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = spawnProgram({CONVOY_GAME, "--headless", "--script", scriptFile.string(), "--prefs", prefs.string()},
                             out, -1, err);
    ::close(out);
    ::close(err);
    GameRun run;
    if (pid > 0) ::waitpid(pid, &run.status, 0);
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

// A run ended by a signal has no exit code and gives -1, so it matches neither the 0 nor the 1
// that the tests expect.
int exitCode(const GameRun& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

TEST(PrefStoreDisk, AGameOnAFullDiskTellsThePlayerAndFailsAtQuit) {
    NEED_SMALL_DISK();
    TempDir tmp;
    SmallDisk disk(kSmallDisk);
    const fs::path file = disk.path() / "prefs.sqlite3";
    openClean(file)->setInt("Cash", 1);
    disk.fill();

    // The script checks the notice from inside the game, and the checks below look for it in the
    // output as well. "wait 3" gives the commit time to fail before the script ends.
    const GameRun run = playGame(tmp.path(),
                                 "prefs set Cash 5\n"
                                 "wait 3\n"
                                 "expect log \"" + std::string(kDiskFullNotice) + "\"\n",
                                 file);
    // The script passes, yet the exit code is 1, because progress was still unsaved at quit.
    EXPECT_EQ(exitCode(run), 1) << run.out << run.err;
    EXPECT_NE(run.out.find("[info] Notice: " + std::string(kDiskFullNotice)), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Progress was not saved to " + file.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"Cash\" = 5"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("runner: passed"), std::string::npos) << run.out; // the script itself held

    // Space again: the same run saves and passes.
    disk.free();
    const GameRun again = playGame(tmp.path(), "prefs set Cash 6\nwait 1\n", file);
    EXPECT_EQ(exitCode(again), 0) << again.out << again.err;
    EXPECT_EQ(openClean(file)->getInt("Cash"), 6);
}

TEST(PrefStore, AGameOnAStoreAnotherGameHoldsSaysSo) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.sqlite3";
    Holder first(file, {"Cash=7"});
    ASSERT_TRUE(first.ready());

    // The first script line shows that the second game sees the holder's 7. Its own 8 lives in
    // memory and has to be reported as lost.
    const GameRun held = playGame(tmp.path(), "expect pref Cash 7\nprefs set Cash 8\nwait 0.5\n", file);
    EXPECT_NE(held.out.find("Another Convoy is using " + file.string()), std::string::npos) << held.out;
    EXPECT_EQ(exitCode(held), 1) << held.out << held.err;
    EXPECT_NE(held.err.find("\"Cash\" = 8"), std::string::npos) << held.err;

    // The same write on another path succeeds while the holder is still running, so the refusal
    // belongs to the file and not to the game.
    const GameRun elsewhere = playGame(tmp.path(), "prefs set Cash 8\nwait 0.5\nexpect pref Cash 8\n",
                                       tmp.path() / "elsewhere.sqlite3");
    EXPECT_EQ(exitCode(elsewhere), 0) << elsewhere.out << elsewhere.err;
    EXPECT_EQ(first.release(), 0);
    EXPECT_EQ(openClean(file)->getInt("Cash"), 7);
}


// A game ended by SIGTERM, SIGINT or SIGHUP saves what is pending: a
// headless run then ends by that signal, the window (drawn offscreen) as if
// it had been closed.
TEST(PrefStore, AGameStoppedByASignalSavesFirst) {
    struct Case {
        int sig;
        const char* name;
        bool window;
    };
    const Case cases[] = {{SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", false}, {SIGHUP, "SIGHUP", false},
                          {SIGTERM, "SIGTERM", true},  {SIGINT, "SIGINT", true},  {SIGHUP, "SIGHUP", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window ? "window, " : "headless, ") + c.name);
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.sqlite3";
        const fs::path script = tmp.path() / "run.scn", errFile = tmp.path() / "err.txt";
        // Headless: a change, then frames short enough that it is still
        // waiting for its commit when the signal comes. The window's title
        // menu counts its visits ("RateCount") as it opens.
        writeFile(script, "prefs set Cash 5\nwait 100000\n");
        std::vector<std::string> args = {CONVOY_GAME, "--prefs", file.string()};
        // With frames of 0.0001 s, one second of game time takes 10,000 frames, so the change
        // stays pending for a while after it is made.
        if (!c.window) args.insert(args.end(), {"--headless", "--dt", "0.0001", "--script", script.string()});
        // Text that shows the value to be saved exists: the script has passed its first line, or
        // the title menu has opened.
        const std::string ready = c.window ? "Scene MainMenu" : "> 2: wait";
        // The window's graphics and sound libraries keep memory to the end,
        // which a leak check would count (the window smoke test does the same).
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Copied into a string, since the pointer from getenv may no longer be valid once setenv
        // has run.
        const std::optional<std::string> asanBefore = asan ? std::optional<std::string>(asan) : std::nullopt;
        // The test's own environment is changed because children inherit it. It is put back right
        // after the spawn, before any ASSERT on the result can leave the test.
        if (c.window) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("ASAN_OPTIONS", ((asanBefore ? *asanBefore + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
        }
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = spawnProgram(args, fds[1], -1, err);
        ::close(fds[1]);
        ::close(err);
        if (c.window) {
            ::unsetenv("SDL_VIDEODRIVER");
            if (asanBefore) ::setenv("ASAN_OPTIONS", asanBefore->c_str(), 1);
            else ::unsetenv("ASAN_OPTIONS");
        }
        ASSERT_GT(pid, 0);
        std::string out;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (out.find(ready) == std::string::npos && std::chrono::steady_clock::now() < limit) {
            pollfd p{fds[0], POLLIN, 0};
            // Wakes at least every 100 ms, so the 60-second limit is checked even if the game
            // prints nothing.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            // The end of the pipe means that the game has closed its output, so the text waited
            // for can no longer come.
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        const bool reached = out.find(ready) != std::string::npos;
        // If the game never got that far it is killed outright, so that the waitpid below cannot
        // hang.
        if (reached) ::kill(pid, c.sig);
        else ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        const std::string errText = readFile(errFile);
        // Exit code 3 from a window run that never got ready is taken as no window being possible
        // here, and the case is passed over. A headless run gets no such excuse.
        if (c.window && !reached && WIFEXITED(status) && WEXITSTATUS(status) == 3) {
            std::printf("the window cannot open here: %s\n", errText.c_str());
            continue;
        }
        ASSERT_TRUE(reached) << out << errText;
        // The window closes as by its close button; a headless run ends by the signal.
        if (c.window) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << errText;
        else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status << "\n" << errText;
        // Opening without a message also shows that the stopped game left neither a held lock nor
        // a damaged file.
        auto store = openClean(file);
        if (c.window) EXPECT_EQ(store->getInt("RateCount"), 1) << errText;
        else EXPECT_EQ(store->getInt("Cash"), 5) << errText;
        EXPECT_NE(errText.find(std::string("stopped by ") + c.name), std::string::npos) << errText;
    }
}

} // namespace
