#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's saved progress: 32-bit integers under case-sensitive text keys,
// kept in an SQLite file.
//
// Reads are served from memory (the whole store is loaded at open). Writes
// change memory at once and are persisted in batches:
//   - flush() commits everything pending and returns once it is on disk
//     (fsync'd), so a crash or power cut after it keeps that state;
//   - tick() commits pending writes on its own about half a second after the
//     first of them, without waiting for the disk: such a commit survives the
//     game being killed, and becomes power-cut safe with the next flush();
//   - close() and the destructor flush.
// The file is never left half-written: killing the process at any instant
// leaves at least the last flushed state.
//
// While the file cannot be written (a full disk, a read-only folder) every
// write waits in memory and is retried by tick() and flush(), in one
// transaction, until it lands; state() and problem() say why, and
// unsavedSummary() what is still waiting. On a full disk the write-ahead log
// is folded into the file and cut back before the retry, and it is bounded
// at all times (a few pages), so the store never fills a small disk itself.
//
// One process at a time saves to a file: the store holds an exclusive flock
// on the file itself from open() to close() (whatever name reaches it: a
// symbolic or hard link meets the same lock), and a second process opening
// the same file gets its values read-only (state() Locked) and writes
// nothing. Each commit first checks that the path still names the file it
// has open; when the file was deleted or replaced, everything the game holds
// is written to the file now at the path, and takeMessages() says so. In the
// browser the page keeps the file's lasting copy and says which tab holds it:
// a second tab of the game is Locked the same way, and takes the file over
// (as the page has read it back) once the first tab has closed.
//
// All calls come from the main thread.
class PrefStore {
public:
    enum class State {
        Saving,     // writes reach the file
        DiskFull,   // the disk is full: writes wait in memory, retried
        ReadOnly,   // the file or its folder is read-only: writes wait in memory, retried
        WriteError, // another write failure: writes wait in memory, retried
        Locked,     // another process saves to this file: nothing is written
        MemoryOnly, // no file to save to (openInMemory(), or none could be made)
    };

    // Opens the store at `path`, creating it (and its folders) when absent.
    // Never throws for a bad file: a file that is not a valid store (random
    // bytes, truncated, empty, another program's database, a save file
    // holding triggers, views, indexes or tables this game did not make) is
    // renamed to "<path>.damaged-<timestamp>" together with its SQLite side
    // files, a message naming both paths is appended to `messages`, and a
    // fresh empty store is started at `path`. Something at `path` that is no
    // regular file (a folder, a device, a FIFO) is never moved or written:
    // the store is refused (refused(), values in memory only). An intact
    // file that cannot be written now (full disk, read-only folder or file)
    // is loaded read-only and saved to once it can be; a file another
    // process holds is loaded read-only and never written. When no store can
    // be made there at all, the store keeps its values in memory only and
    // path() is empty. Every such case adds a message. Leftovers of a store
    // creation that was killed ("<path>.new-<pid>") are removed.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& path,
                                           std::vector<std::string>& messages);
    // A store that never touches the disk.
    static std::unique_ptr<PrefStore> openInMemory();

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const; // for test scripts and diagnostics
    void deleteAll();                          // pending like any write; reads see it at once

    void flush();
    void tick(double realSeconds);
    // The player has made progress worth keeping (a win, a purchase): asks
    // the platform, once, to keep the file through storage pressure (in the
    // browser, the page asks for persistent storage). Nothing elsewhere.
    void askToKeep();
    // Flushes, closes the file and gives up the lock. The store stays usable
    // afterwards, in memory only; what could not be saved is still reported
    // by unsavedSummary().
    void close();

    std::map<std::string, int> snapshot() const;
    // The file this store saves to, or will save to once it can be written;
    // empty for a store that has none (openInMemory(), open() falling back
    // to memory, a file held by another process).
    const std::filesystem::path& path() const;
    // Why the last attempt to write to the file failed; empty while every
    // commit succeeds. Failed writes stay pending and are retried by tick()
    // and flush().
    const std::string& lastError() const;

    State state() const { return state_; }
    // open() found something at the path that is no regular file and left it
    // alone; the game should not start on such a store.
    bool refused() const { return refused_; }
    // What the store has to tell since the last call (a save file that was
    // deleted while the game ran and has been written again, ...), for the log.
    std::vector<std::string> takeMessages() { return std::exchange(messages_, {}); }
    // A sentence for the player while progress is not being saved (empty
    // while it is, and for openInMemory()).
    std::string problem() const;
    // Writes that have not reached the file: names the file, says why and
    // lists the keys. Empty when nothing is waiting.
    std::string unsavedSummary() const;
    bool hasUnsaved() const { return hasPending_; }

    // Delay between a write and the tick() that commits it.
    static constexpr double kAutoCommitDelay = 0.5;
    // While no file is open (read-only folder, full disk at start), how often
    // tick() tries to open it again.
    static constexpr double kReopenDelay = 2.0;

    struct Lock;

private:
    PrefStore() = default;
    bool commitPending(bool durable);
    bool reopen();
    bool takeOver(); // the browser: the tab that held the file has closed
    bool saveToFileAtPath(bool takeValues);
    bool attach(sqlite3* db, bool wal, std::string& why);
    void detach();
    bool followPath();
    void cannotSave(State state, const std::string& why);

    std::filesystem::path file_;     // the file asked for (empty: openInMemory())
    std::filesystem::path path_;     // the file saved to, now or once it can be
    std::shared_ptr<Lock> lock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool wal_ = false;           // WAL journal: cheap unsynced commits are safe
    bool unsynced_ = false;      // committed without fsync since the last flush
    bool closed_ = false;
    bool keepAsked_ = false;
    bool refused_ = false;
    std::vector<std::string> messages_;
    State state_ = State::MemoryOnly;
    std::string why_;            // what stops saving, for messages
    std::map<std::string, int> values_;
    std::map<std::string, int> pendingValues_;
    bool pendingClear_ = false;  // deleteAll() not yet committed
    bool hasPending_ = false;
    double pendingAge_ = 0.0;
    double reopenAge_ = 0.0;
    std::string lastError_;
};

// The default store file: $CONVOY_PREFS if set, else
// $XDG_DATA_HOME/convoy/prefs.sqlite3, else ~/.local/share/convoy/prefs.sqlite3.
// Creates the containing folders when it can.
std::filesystem::path defaultStorePath();

} // namespace engine
