#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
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
// All calls come from the main thread.
class PrefStore {
public:
    // Opens the store at `path`, creating it (and its folders) when absent.
    // Never throws for a bad file: a file that is not a valid store (random
    // bytes, truncated, empty, a folder in its place, another program's
    // database) is renamed to "<path>.damaged-<timestamp>" together with its
    // SQLite side files, a message naming both paths is appended to
    // `messages`, and a fresh empty store is started at `path`. When no store
    // can be written there (read-only folder, locked or unwritable file), the
    // store keeps its values in memory only (with what could still be read
    // from the file) and `messages` says so; path() is then empty.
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
    // Flushes and closes the file. The store stays usable afterwards, in
    // memory only.
    void close();

    std::map<std::string, int> snapshot() const;
    // The file this store saves to; empty for a store that never had one
    // (openInMemory(), or open() falling back to memory).
    const std::filesystem::path& path() const;
    // Why the last attempt to write to the file failed; empty while every
    // commit succeeds. Failed writes stay pending and are retried by tick()
    // and flush().
    const std::string& lastError() const;

    // Delay between a write and the tick() that commits it.
    static constexpr double kAutoCommitDelay = 0.5;

private:
    PrefStore() = default;
    bool commitPending(bool durable);
    bool syncCommitted();
    void recordError(const std::string& what);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool wal_ = false;           // WAL journal: cheap unsynced commits are safe
    bool unsynced_ = false;      // committed without fsync since the last flush
    std::map<std::string, int> values_;
    std::map<std::string, int> pendingValues_;
    bool pendingClear_ = false;  // deleteAll() not yet committed
    bool hasPending_ = false;
    double pendingAge_ = 0.0;
    std::string lastError_;
};

// The default store file: $CONVOY_PREFS if set, else
// $XDG_DATA_HOME/convoy/prefs.sqlite3, else ~/.local/share/convoy/prefs.sqlite3.
// Creates the containing folders when it can.
std::filesystem::path defaultStorePath();

} // namespace engine
