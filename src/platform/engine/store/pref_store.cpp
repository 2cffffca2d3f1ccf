#include "platform/engine/store/pref_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace engine {
namespace {

// In the browser the file lives in the page's memory: after each commit the
// page copies it to its lasting storage (the page's persist hook, absent in
// Node where the file system is the real one).
void committed() {
#ifdef __EMSCRIPTEN__
    EM_ASM(if (Module["convoyPersist"]) Module["convoyPersist"]());
#endif
}

// What the page says of its lasting copy of the saves (bits; elsewhere, and
// in Node, the file is the lasting copy and this tab holds it).
constexpr int kPageHolds = 1;      // this tab saves (one tab of the game at a time does)
constexpr int kPageUnread = 2;     // the copy could not be read at start
constexpr int kPageCopyFails = 4;  // the last copy of the file failed (retried by the page)
int pageSaves() {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return Module["convoySavesState"] ? Module["convoySavesState"]() : 1; });
#else
    return kPageHolds;
#endif
}

// Marks a file as ours in the SQLite header ("CnvY"), so another program's
// database is never mistaken for saved progress.
constexpr int kApplicationId = 0x436e7659;
constexpr int kFormatVersion = 1;

constexpr int kSyncNormal = 1;
constexpr int kSyncFull = 2;

// The write-ahead log is checkpointed once it holds this many pages, and
// cut back to this size after each checkpoint.
constexpr int kLogPages = 16;
constexpr int kLogBytes = 64 * 1024;

// The side files SQLite keeps next to a database; they belong to it and move
// with it.
constexpr std::array<const char*, 3> kSideFiles = {"-wal", "-journal", "-shm"};

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool anySideFile(const fs::path& p) {
    for (const char* s : kSideFiles) {
        if (entryExists(withSuffix(p, s))) return true;
    }
    return false;
}

void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

std::string errorText(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (msg.empty()) msg = sqlite3_errstr(rc);
    return msg;
}

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Runs a statement that yields one row of one column.
int queryOne(sqlite3* db, const char* sql, sqlite3_int64* asInt, std::string* asText) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        if (asInt) *asInt = sqlite3_column_int64(st, 0);
        if (asText) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            *asText = t ? reinterpret_cast<const char*>(t) : "";
        }
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_EMPTY;
    }
    sqlite3_finalize(st);
    return rc;
}

enum class OpenStatus { Ok, Damaged, Unusable };

struct Opened {
    OpenStatus status = OpenStatus::Unusable;
    std::string reason;
    int rc = SQLITE_OK;  // for Unusable: SQLite's error, if it came from SQLite
    int sysErrno = 0;    // and the system's
    bool readOnlyFile = false;
    sqlite3* db = nullptr;
    bool wal = false;
    std::map<std::string, int> values;
};

Opened fail(OpenStatus status, std::string reason, sqlite3* db = nullptr) {
    if (db) sqlite3_close_v2(db);
    Opened o;
    o.status = status;
    o.reason = std::move(reason);
    return o;
}

Opened failSqlite(sqlite3* db, int rc, const char* doing) {
    std::string why = std::string(doing) + ": " + errorText(db, rc);
    const int sysErrno = db ? sqlite3_system_errno(db) : 0;
    // SQLite opens a file it may not write read-only, then fails on the side
    // files it cannot make.
    const bool readOnlyFile = db && sqlite3_db_readonly(db, "main") == 1;
    Opened o = fail(isDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unusable, why, db);
    o.rc = rc;
    o.sysErrno = sysErrno;
    o.readOnlyFile = readOnlyFile;
    return o;
}

// Checks that the open database has this game's layout. Returns what went
// wrong: with rc set to SQLite's error when a query failed, or to
// kWrongLayout when the file is readable but not a store.
constexpr int kWrongLayout = -1;

std::optional<std::string> checkLayout(sqlite3* db, int& rc) {
    sqlite3_int64 appId = 0;
    if ((rc = queryOne(db, "PRAGMA application_id", &appId, nullptr)) != SQLITE_OK) return "reading the header";
    std::string check;
    if ((rc = queryOne(db, "PRAGMA quick_check(1)", nullptr, &check)) != SQLITE_OK) return "checking the file";
    rc = kWrongLayout; // every problem found below is damage
    if (check != "ok") return "the integrity check failed: " + check;
    if (appId != kApplicationId) return std::string("it is not a Convoy save file");
    sqlite3_int64 version = 0;
    if (queryOne(db, "PRAGMA user_version", &version, nullptr) != SQLITE_OK || version != kFormatVersion)
        return "unknown save format version " + std::to_string(version);

    struct Column {
        const char* name;
        const char* type;
        int pk;
    };
    static constexpr Column kColumns[] = {{"key", "TEXT", 1}, {"value", "INTEGER", 0}};
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) != SQLITE_OK)
        return std::string("its table cannot be read");
    size_t n = 0;
    bool matches = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (n >= std::size(kColumns)) {
            matches = false;
            break;
        }
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        const Column& want = kColumns[n++];
        if (text(1) != want.name || text(2) != want.type || sqlite3_column_int(st, 3) != 1 ||
            sqlite3_column_int(st, 5) != want.pk)
            matches = false;
    }
    sqlite3_finalize(st);
    if (!matches || n != std::size(kColumns)) return std::string("its table has an unexpected layout");

    // Nothing but the game's table: a trigger, view, index or table of
    // anyone else's could change what a save writes, or never let it end.
    // (Statistics tables only guide SQLite's queries.)
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name FROM sqlite_schema"
                           " WHERE NOT (type = 'table' AND name = 'prefs') AND name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\'"
                           " ORDER BY name",
                           -1, &st, nullptr) != SQLITE_OK)
        return std::string("its list of tables cannot be read");
    std::string foreign;
    int count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (count++ == 5) {
            foreign += ", ...";
            break;
        }
        const unsigned char* type = sqlite3_column_text(st, 0);
        const unsigned char* name = sqlite3_column_text(st, 1);
        foreign += std::string(foreign.empty() ? "" : ", ") + (type ? reinterpret_cast<const char*>(type) : "object") +
                   " \"" + (name ? reinterpret_cast<const char*>(name) : "") + "\"";
    }
    sqlite3_finalize(st);
    if (!foreign.empty()) return "it holds objects this game did not make (" + foreign + ")";
    rc = SQLITE_OK;
    return std::nullopt;
}

int loadValues(sqlite3* db, std::map<std::string, int>& out, std::string& problem) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER ||
            v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            problem = "it holds an entry that is not a 32-bit integer under a text key";
            sqlite3_finalize(st);
            return SQLITE_CORRUPT;
        }
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out.insert_or_assign(std::string(k, static_cast<size_t>(sqlite3_column_bytes(st, 0))), static_cast<int>(v));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens `name` (a path, or a file: address with SQLITE_OPEN_URI) and loads
// every entry. Damaged: the file is not a store. Unusable: it could not be
// read here.
Opened openAndLoad(const char* name, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return failSqlite(db, rc, "opening it");
    sqlite3_extended_result_codes(db, 1);
    // Whatever a file's schema holds never runs as part of the game's own
    // statements, even before the check below has refused it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);

    if (auto problem = checkLayout(db, rc)) {
        if (rc == kWrongLayout) return fail(OpenStatus::Damaged, *problem, db);
        return failSqlite(db, rc, problem->c_str());
    }
    Opened o;
    std::string problem;
    if ((rc = loadValues(db, o.values, problem)) != SQLITE_OK) {
        if (!problem.empty()) return fail(OpenStatus::Damaged, problem, db);
        return failSqlite(db, rc, "reading its entries");
    }
    o.status = OpenStatus::Ok;
    o.db = db;
    return o;
}

// What is at `path`, when it cannot hold a store.
std::optional<Opened> notAStoreFile(const fs::path& path) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return fail(OpenStatus::Damaged, "a folder is in its place");
    if (st.type() == fs::file_type::none) return fail(OpenStatus::Unusable, "it cannot be inspected: " + ec.message());
    if (!fs::is_regular_file(st)) return fail(OpenStatus::Damaged, "it is not a regular file");
    auto size = fs::file_size(path, ec);
    if (!ec && size == 0) return fail(OpenStatus::Damaged, "the file is empty");
    return std::nullopt;
}

// Opens an existing store file for writing and loads it. Damaged: the file
// is not a store. Unusable: it may be fine but cannot be written here (values
// holds whatever could be read).
Opened openExisting(const fs::path& path) {
    if (auto bad = notAStoreFile(path)) return std::move(*bad);
    Opened o = openAndLoad(path.c_str(), SQLITE_OPEN_READWRITE);
    if (o.status != OpenStatus::Ok) return o;
    sqlite3* db = o.db;
    if (sqlite3_db_readonly(db, "main") == 1) {
        Opened ro = fail(OpenStatus::Unusable, "the file is read-only", db);
        ro.readOnlyFile = true;
        ro.values = std::move(o.values);
        return ro;
    }
    // WAL: a commit appends to the log, so a kill mid-write never touches the
    // committed pages. Rollback journal is the fallback where WAL is refused.
    std::string mode;
    if (queryOne(db, "PRAGMA journal_mode=WAL", nullptr, &mode) != SQLITE_OK) {
        queryOne(db, "PRAGMA journal_mode", nullptr, &mode);
    }
    o.wal = sqlite3_stricmp(mode.c_str(), "wal") == 0;
    if (o.wal) {
        // The log is folded into the file and cut back every few commits, so
        // it never takes more than a few pages of the disk.
        exec(db, ("PRAGMA wal_autocheckpoint=" + std::to_string(kLogPages)).c_str());
        exec(db, ("PRAGMA journal_size_limit=" + std::to_string(kLogBytes)).c_str());
    }
    if (int rc = exec(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) {
        Opened bad = failSqlite(db, rc, "setting it up");
        bad.values = std::move(o.values);
        return bad;
    }
    return o;
}

// A file: address for `path` with the given query, so that any character of
// the path stays part of it.
std::string fileAddress(const fs::path& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '?';
    out += query;
    return out;
}

// Loads a store that cannot be opened for writing (a full disk or a
// read-only folder stops SQLite from making its side files). The file is
// only read, and closed again.
Opened loadReadOnly(const fs::path& path) {
    if (auto bad = notAStoreFile(path)) return std::move(*bad);
    Opened o = openAndLoad(fileAddress(path, "mode=ro").c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (o.status != OpenStatus::Ok) {
        // Without a write-ahead log holding commits the file alone is the
        // whole store: it can be read without any side file.
        std::error_code ec;
        const fs::path wal = withSuffix(path, "-wal");
        const auto walSize = fs::file_size(wal, ec);
        if (!entryExists(wal) || (!ec && walSize == 0))
            o = openAndLoad(fileAddress(path, "mode=ro&immutable=1").c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    if (o.db) {
        sqlite3_close_v2(o.db);
        o.db = nullptr;
    }
    return o;
}

using State = PrefStore::State;

// What stops writing, from SQLite's error and the system's.
State classify(int rc, int sysErrno) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT) return State::DiskFull;
    if (primary == SQLITE_READONLY || sysErrno == EROFS || sysErrno == EACCES || sysErrno == EPERM)
        return State::ReadOnly;
    return State::WriteError;
}

// Puts the finished file `tmp` at `path` unless something is there already
// (another game may have made the store meanwhile: then that one is used).
// Returns 0, or the system's error.
int placeNew(const fs::path& tmp, const fs::path& path) {
#ifndef __EMSCRIPTEN__
    if (::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST) {
        ::unlink(tmp.c_str());
        return 0;
    }
    // File systems without hard links: a rename that replaces nothing.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return errno;
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) {
        ::unlink(tmp.c_str());
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    return ::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

// Builds an empty store beside `path` and puts it into place (never over a
// file that is there), so a crash part-way never leaves a half-made file
// under the real name.
bool createFresh(const fs::path& path, std::string& error, State& kind) {
    std::error_code ec;
    kind = State::WriteError;
    fs::path dir = path.parent_path();
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) {
            error = "cannot create folder " + dir.string() + ": " + ec.message();
            kind = classify(SQLITE_CANTOPEN, ec.value());
            return false;
        }
    }
    fs::path tmp = withSuffix(path, ".new-" + std::to_string(::getpid()));
    // A leftover from an earlier run with the same process id never held
    // progress: it is renamed into place only once complete.
    fs::remove(tmp, ec);
    fs::remove(withSuffix(tmp, "-journal"), ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        const std::string sql = "PRAGMA synchronous=FULL;"
                                "BEGIN;"
                                "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
                                "PRAGMA user_version=" + std::to_string(kFormatVersion) + ";"
                                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"
                                " STRICT, WITHOUT ROWID;"
                                "COMMIT;";
        rc = exec(db, sql.c_str());
    }
    if (rc != SQLITE_OK) {
        error = errorText(db, rc);
        kind = classify(rc, db ? sqlite3_system_errno(db) : 0);
    }
    int closeRc = sqlite3_close(db);
    if (rc == SQLITE_OK && closeRc != SQLITE_OK) {
        rc = closeRc;
        error = sqlite3_errstr(closeRc);
    }
    if (rc == SQLITE_OK) {
        if (const int e = placeNew(tmp, path); e != 0) {
            rc = SQLITE_CANTOPEN;
            error = std::strerror(e);
            kind = classify(rc, e);
        }
    }
    if (rc != SQLITE_OK) {
        fs::remove(tmp, ec);
        fs::remove(withSuffix(tmp, "-journal"), ec);
        return false;
    }
    syncFolder(dir);
    return true;
}

// Removes what store creations that were killed left beside `path`:
// "<name>.new-<pid>" and its journal, for processes that have ended (one
// that still runs may be making its store now).
void removeCreationLeftovers(const fs::path& path) {
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".new-";
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string rest = name.substr(prefix.size());
        for (const char* s : kSideFiles)
            if (rest.ends_with(s)) rest.resize(rest.size() - std::strlen(s));
        if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) continue;
        if (rest == std::to_string(::getpid())) continue; // this process's own creation
        if (rest.size() <= 9 && ::kill(static_cast<pid_t>(std::stol(rest)), 0) == 0) continue;
        if (rest.size() <= 9 && errno == EPERM) continue; // alive, someone else's
        stale.push_back(it->path());
    }
    for (const auto& p : stale) fs::remove(p, ec);
}

// Renames `path` and its side files to "<path>.damaged-<stamp>[-N]". Returns
// the new name of the main file, or nothing (with `error`) when a rename
// failed.
std::optional<fs::path> moveAside(const fs::path& path, std::string& error) {
    const std::string stamp = utcStamp();
    fs::path target;
    for (int n = 1;; ++n) {
        std::string suffix = ".damaged-";
        suffix += stamp;
        if (n > 1) {
            suffix += '-';
            suffix += std::to_string(n);
        }
        target = withSuffix(path, suffix);
        if (!entryExists(target) && !anySideFile(target)) break;
    }
    std::error_code ec;
    if (entryExists(path)) {
        fs::rename(path, target, ec);
        if (ec) {
            error = "cannot rename it: " + ec.message();
            return std::nullopt;
        }
    }
    for (const char* s : kSideFiles) {
        fs::path side = withSuffix(path, s);
        if (!entryExists(side)) continue;
        fs::rename(side, withSuffix(target, s), ec);
        if (ec) {
            error = "cannot rename " + side.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    syncFolder(path.parent_path());
    return target;
}

} // namespace

// ---- the lock that keeps a store to one process ----------------------------

// An exclusive flock on the store file's own descriptor, shared by every
// store of this process that saves to the same file (a second flock from the
// same process on another descriptor would be refused). Being on the file
// itself, it holds whatever name reaches the file: a symbolic or hard link
// meets the same lock, and there is no lock file to remove.
//
// The descriptor stays open until every database connection of this process
// to the file is closed: closing any descriptor of a file drops the
// process's record locks on it, which SQLite's own locking relies on.
struct PrefStore::Lock {
    int fd = -1;
    std::pair<dev_t, ino_t> id{};
    ~Lock();
};

namespace {

std::map<std::pair<dev_t, ino_t>, std::weak_ptr<PrefStore::Lock>>& heldLocks() {
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<PrefStore::Lock>> locks;
    return locks;
}

// Whether `path` (links followed) names the file `id`.
bool namesFile(const fs::path& path, const std::pair<dev_t, ino_t>& id) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second;
}

enum class LockResult { Held, Busy, Missing, Unavailable };

// Takes the lock of the store file at `path`. Missing: there is no file
// there. Unavailable: it cannot be opened or locked (`sysErrno` says why).
// After locking, the path must still name the locked file (it may have
// been renamed over or removed meanwhile); if not, it starts again.
LockResult acquireLock(const fs::path& path, std::shared_ptr<PrefStore::Lock>& out, int& sysErrno) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        struct stat named{};
        if (::stat(path.c_str(), &named) != 0) {
            sysErrno = errno;
            return sysErrno == ENOENT ? LockResult::Missing : LockResult::Unavailable;
        }
        if (!S_ISREG(named.st_mode)) {
            sysErrno = EINVAL;
            return LockResult::Unavailable;
        }
        const std::pair<dev_t, ino_t> id{named.st_dev, named.st_ino};
        // Held here already: no second descriptor (closing it would drop
        // the record locks of the connection that is using the file).
        if (auto held = heldLocks()[id].lock()) {
            out = std::move(held);
            return LockResult::Held;
        }
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); // a flock needs no write access
        if (fd < 0) {
            sysErrno = errno;
            if (sysErrno == ENOENT) continue;
            return LockResult::Unavailable;
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || st.st_dev != id.first || st.st_ino != id.second) {
            ::close(fd); // replaced between the look and the open
            continue;
        }
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            sysErrno = errno;
            ::close(fd);
            return sysErrno == EWOULDBLOCK ? LockResult::Busy : LockResult::Unavailable;
        }
        if (!namesFile(path, id)) {
            ::close(fd);
            continue;
        }
        auto lock = std::make_shared<PrefStore::Lock>();
        lock->fd = fd;
        lock->id = id;
        heldLocks()[id] = lock;
        out = std::move(lock);
        return LockResult::Held;
    }
    sysErrno = EAGAIN;
    return LockResult::Unavailable;
}

// What a file type is, for messages about a path that is no regular file.
const char* kindOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}

std::string anotherInstance(const fs::path& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
    return "Convoy is open in another tab";
#else
    return "Another Convoy is using " + path.string();
#endif
}

constexpr const char* kDiskFullProblem = "Progress cannot be saved: the disk is full; it will be saved when space is free";

} // namespace

PrefStore::Lock::~Lock() {
    auto& locks = heldLocks();
    if (auto it = locks.find(id); it != locks.end() && it->second.expired()) locks.erase(it);
    if (fd >= 0) ::close(fd); // closing the only descriptor releases the flock
}

// ---- the store ----------------------------------------------------------------

std::unique_ptr<PrefStore> PrefStore::openInMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& path, std::vector<std::string>& messages) {
    auto store = openInMemory();
    store->file_ = path;
    auto inMemory = [&](const std::string& why, std::map<std::string, int> values = {}) {
        messages.push_back(why + " Progress is kept in memory only and will not be saved this session.");
        store->state_ = State::MemoryOnly;
        store->why_ = why;
        store->values_ = std::move(values);
        return std::move(store);
    };
    // Loaded read-only; saved to once the file can be written.
    const std::string shown = path.string();
    auto waitForWrite = [&](State kind, const std::string& why, std::map<std::string, int> values) {
        store->path_ = path;
        store->values_ = std::move(values);
        store->cannotSave(kind, why);
        const bool loaded = !store->values_.empty();
        std::string said = "Save file " + shown + " cannot be written: ";
        if (kind == State::DiskFull) said += "its disk is full";
        else if (kind == State::ReadOnly) said += "it or its folder is read-only";
        else said += "it cannot be changed";
        said += " (" + why + ").";
        if (loaded) said += " Its progress was loaded.";
        if (kind == State::DiskFull)
            said += " Progress will be saved when space is free.";
        else
            said += " Progress will not be kept until its folder is writable.";
        messages.push_back(said);
        return std::move(store);
    };
    // The file could be opened but not written (or not made): read what it
    // holds, and save once it can be written.
    auto cannotWrite = [&](const Opened& o, State kind) {
        const bool present = entryExists(path);
        if (!present) {
            if (kind == State::WriteError)
                return inMemory("Save file " + shown + " cannot be created (" + o.reason + ").");
            return waitForWrite(kind, o.reason, {});
        }
        std::map<std::string, int> values = o.values;
        if (o.values.empty()) {
            Opened ro = loadReadOnly(path);
            if (ro.status != OpenStatus::Ok)
                return inMemory("Save file " + shown + " cannot be used (" + o.reason + "; reading it: " + ro.reason +
                                "); it was left untouched.");
            values = std::move(ro.values);
        }
        return waitForWrite(kind, o.reason, std::move(values));
    };

    if (path.empty()) return inMemory("No save file was named.");
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::none) return inMemory("Save file " + shown + " cannot be inspected (" + ec.message() + ").");
    bool present = fs::exists(st);
    const bool danglingLink = !present && fs::is_symlink(fs::symlink_status(path, ec));
    if (present && !fs::is_regular_file(st)) {
        // Only a regular file can hold saved progress; whatever else is
        // there (a device, a FIFO, a folder) is not the game's to move.
        const std::string said = "Save file " + shown + " is " + kindOf(st.type()) +
                                 ", not a save file: only a regular file can hold saved progress; it was left untouched.";
        messages.push_back(said);
        store->state_ = State::MemoryOnly;
        store->why_ = said;
        store->refused_ = true;
        return store;
    }

    const int page = pageSaves();
    if (page & kPageUnread) return inMemory("The browser's storage could not be read.");
    // Another game holding the file: its values are shown, nothing is written.
    auto heldElsewhere = [&] {
        Opened ro = entryExists(path) ? loadReadOnly(path) : Opened{};
        messages.push_back(anotherInstance(path) + (ro.status == OpenStatus::Ok ? ": its progress was loaded, but" : ":") +
                           " nothing played here will be saved.");
        store->lock_.reset();
        store->state_ = State::Locked;
        store->why_ = "another Convoy is using it";
        store->values_ = std::move(ro.values);
        return std::move(store);
    };
    auto cannotLock = [&](int sysErrno) {
        Opened o = fail(OpenStatus::Unusable, "it cannot be locked: " + std::string(std::strerror(sysErrno)));
        return cannotWrite(o, classify(SQLITE_CANTOPEN, sysErrno));
    };

    // In the browser another tab of the game may hold the saves.
    if (!(page & kPageHolds)) return heldElsewhere();
    int lockErrno = 0;
    if (present) {
        switch (acquireLock(path, store->lock_, lockErrno)) {
        case LockResult::Held: break;
        case LockResult::Busy: return heldElsewhere();
        case LockResult::Missing: present = false; break; // gone meanwhile: a new one is made
        case LockResult::Unavailable: return cannotLock(lockErrno);
        }
    }
    removeCreationLeftovers(path);

    if (present || danglingLink) {
        Opened o = danglingLink ? fail(OpenStatus::Damaged, "it is a link to a missing file") : openExisting(path);
        if (o.status == OpenStatus::Ok) {
            std::string why;
            store->values_ = std::move(o.values);
            if (!store->attach(o.db, o.wal, why)) return inMemory("Save file " + shown + " cannot be written (" + why + ").");
            store->state_ = State::Saving;
            return store;
        }
        if (o.status == OpenStatus::Unusable)
            return cannotWrite(o, o.readOnlyFile ? State::ReadOnly : classify(o.rc, o.sysErrno));
        std::string error;
        auto moved = moveAside(path, error);
        if (!moved)
            return inMemory("Save file " + shown + " is damaged (" + o.reason + ") and could not be moved aside (" +
                            error + "); it was left untouched.");
        store->lock_.reset(); // the lock went with the damaged file
        messages.push_back("Save file " + shown + " is damaged (" + o.reason + "). It was moved to " +
                           moved->string() + " and a new, empty save file was started.");
    } else if (anySideFile(path)) {
        // Journal files without their database: a new store must not pick
        // them up as its own.
        std::string error;
        auto moved = moveAside(path, error);
        if (!moved)
            return inMemory("Save file " + shown + " is missing but its journal files remain and could not be moved (" +
                            error + ").");
        messages.push_back("Save file " + shown + " is missing but its journal files remained; they were moved to " +
                           moved->string() + "-wal/-journal/-shm and a new, empty save file was started.");
    }

    std::string error;
    State kind = State::WriteError;
    if (!createFresh(path, error, kind)) {
        Opened o = fail(OpenStatus::Unusable, error);
        return cannotWrite(o, kind);
    }
    // Another game may have made the file first: it keeps it.
    switch (acquireLock(path, store->lock_, lockErrno)) {
    case LockResult::Held: break;
    case LockResult::Busy: return heldElsewhere();
    case LockResult::Missing:
    case LockResult::Unavailable: return cannotLock(lockErrno);
    }
    Opened o = openExisting(path);
    if (o.status != OpenStatus::Ok) {
        if (o.status == OpenStatus::Unusable && classify(o.rc, o.sysErrno) != State::WriteError)
            return waitForWrite(classify(o.rc, o.sysErrno), o.reason, {});
        return inMemory("New save file " + shown + " cannot be opened (" + o.reason + ").");
    }
    std::string why;
    if (!store->attach(o.db, o.wal, why)) return inMemory("Save file " + shown + " cannot be written (" + why + ").");
    store->state_ = State::Saving;
    return store;
}

// Takes the open database as the store's file.
bool PrefStore::attach(sqlite3* db, bool wal, std::string& why) {
    db_ = db;
    wal_ = wal;
    int rc = sqlite3_prepare_v3(db_,
                                "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
                                " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
        why = errorText(db_, rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    path_ = file_;
    return true;
}

// Tries again to open the file for writing, after a full disk or a
// read-only folder stopped it.
bool PrefStore::reopen() {
    if (db_) return true;
#ifdef __EMSCRIPTEN__
    if (state_ == State::Locked) return takeOver();
#endif
    if (closed_ || path_.empty()) return false;
    if (state_ != State::DiskFull && state_ != State::ReadOnly && state_ != State::WriteError) return false;
    if (lock_ && !namesFile(path_, lock_->id)) lock_.reset(); // the file held is no longer at the path
    if (!lock_ && !entryExists(path_)) {
        std::string error;
        State kind = State::WriteError;
        if (!createFresh(path_, error, kind)) {
            cannotSave(kind, error);
            return false;
        }
    }
    if (!lock_) {
        int lockErrno = 0;
        switch (acquireLock(path_, lock_, lockErrno)) {
        case LockResult::Held: break;
        case LockResult::Busy:
            // Another game started on the file meanwhile: it keeps it.
            state_ = State::Locked;
            why_ = "another Convoy is using it";
            path_.clear();
            return false;
        case LockResult::Missing:
        case LockResult::Unavailable:
            cannotSave(classify(SQLITE_CANTOPEN, lockErrno), "it cannot be locked: " + std::string(std::strerror(lockErrno)));
            return false;
        }
    }
    // The game's values stay: they are newer than what the file held.
    return saveToFileAtPath(false);
}

// Opens the file at path_ and saves to it from now on; with `takeValues` the
// file's values replace the game's.
bool PrefStore::saveToFileAtPath(bool takeValues) {
    Opened o = openExisting(path_);
    if (o.status != OpenStatus::Ok) {
        cannotSave(o.readOnlyFile ? State::ReadOnly : o.status == OpenStatus::Damaged ? State::WriteError : classify(o.rc, o.sysErrno),
             o.reason);
        return false;
    }
    if (takeValues) values_ = std::move(o.values);
    std::string why;
    if (!attach(o.db, o.wal, why)) {
        cannotSave(State::WriteError, why);
        return false;
    }
    state_ = State::Saving;
    why_.clear();
    lastError_.clear();
    return true;
}

// In the browser: the tab that held the saves has closed and this one now
// holds them. The page has read its copy back first, so the file holds what
// that tab saved; it replaces what was played here, which was never going to
// be kept.
bool PrefStore::takeOver() {
    if (closed_ || file_.empty() || !(pageSaves() & kPageHolds)) return false;
    if (!entryExists(file_)) {
        std::string error;
        State kind = State::WriteError;
        if (!createFresh(file_, error, kind)) {
            cannotSave(kind, error);
            return false;
        }
    }
    // The lock is on the file itself, so it is taken once the file is there.
    int lockErrno = 0;
    if (acquireLock(file_, lock_, lockErrno) != LockResult::Held) return false;
    values_.clear();
    pendingValues_.clear();
    pendingClear_ = false;
    hasPending_ = false;
    path_ = file_;
    return saveToFileAtPath(true);
}

void PrefStore::askToKeep() {
    if (keepAsked_ || file_.empty()) return;
    keepAsked_ = true;
#ifdef __EMSCRIPTEN__
    EM_ASM(if (Module["convoyKeepSaves"]) Module["convoyKeepSaves"]());
#endif
}

PrefStore::~PrefStore() {
    close();
}

int PrefStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void PrefStore::setInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return; // already what the file will hold
    values_.insert_or_assign(key, value);
    if (file_.empty() || closed_) return;
    pendingValues_.insert_or_assign(key, value);
    if (!hasPending_) pendingAge_ = 0.0;
    hasPending_ = true;
}

bool PrefStore::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void PrefStore::deleteAll() {
    values_.clear();
    if (file_.empty() || closed_) return;
    pendingValues_.clear();
    pendingClear_ = true;
    if (!hasPending_) pendingAge_ = 0.0;
    hasPending_ = true;
}

void PrefStore::cannotSave(State state, const std::string& why) {
    state_ = state;
    why_ = why;
    lastError_ = "Could not save progress to " + file_.string() + ": " + why;
}

// Closes the database and gives up the lock (what is pending stays).
void PrefStore::detach() {
    if (db_) {
        sqlite3_finalize(upsert_);
        upsert_ = nullptr;
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    lock_.reset(); // after the database: see Lock
}

// The open file is no longer at the path (deleted, or another file put in
// its place): everything the game holds is written to the file there now.
bool PrefStore::followPath() {
    if (!db_ || !lock_ || namesFile(path_, lock_->id)) return true;
    const bool deleted = !entryExists(path_);
    detach();
    pendingClear_ = true;
    pendingValues_ = values_;
    hasPending_ = true;
    unsynced_ = false;
    cannotSave(State::WriteError, deleted ? "the file was deleted" : "another file was put in its place");
    const std::string what = "Save file " + file_.string() + (deleted ? " was deleted" : " was replaced by another file") +
                             " while the game ran";
    if (reopen()) {
        messages_.push_back(what + ": all progress is written to a new file there.");
        return true;
    }
    messages_.push_back(what + "; progress cannot be saved there now (" +
                        (state_ == State::Locked ? std::string("another Convoy is using it") : why_) + ").");
    return false;
}

bool PrefStore::commitPending(bool durable) {
    if (db_ && !followPath()) return false;
    if (!hasPending_ && !(durable && unsynced_)) {
        if (db_) state_ = State::Saving; // nothing is at risk
        return true;
    }
    if (!db_ && !reopen()) return false;

    // Without a wait for the disk, a WAL commit still survives the process
    // being killed; only a power cut could lose it, until the next flush.
    const bool unsynced = wal_ && !durable;
    int rc = exec(db_, unsynced ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    // The frame loop must not wait on another process holding the file.
    sqlite3_busy_timeout(db_, durable ? 2000 : 0);
    auto transaction = [&] {
        int r = exec(db_, "BEGIN IMMEDIATE");
        if (r != SQLITE_OK) return r;
        if (pendingClear_) r = exec(db_, "DELETE FROM prefs");
        for (auto it = pendingValues_.begin(); r == SQLITE_OK && it != pendingValues_.end(); ++it) {
            sqlite3_reset(upsert_);
            sqlite3_bind_text(upsert_, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 2, it->second);
            r = sqlite3_step(upsert_);
            r = r == SQLITE_DONE ? SQLITE_OK : r;
        }
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        // A durable commit with nothing new still has to put earlier unsynced
        // commits on disk: rewriting a header field forces a synced commit.
        if (r == SQLITE_OK && !hasPending_)
            r = exec(db_, ("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str());
        if (r == SQLITE_OK) r = exec(db_, "COMMIT");
        return r;
    };
    int sysErrno = 0;
    if (rc == SQLITE_OK) {
        rc = transaction();
        sysErrno = rc == SQLITE_OK ? 0 : sqlite3_system_errno(db_);
        if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
        if (rc != SQLITE_OK && wal_ && classify(rc, sysErrno) == State::DiskFull) {
            // The log may be what fills the disk: fold it into the file, cut
            // it to nothing and try once more.
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            rc = transaction();
            sysErrno = rc == SQLITE_OK ? 0 : sqlite3_system_errno(db_);
            if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
        }
    } else {
        sysErrno = sqlite3_system_errno(db_);
    }
    if (rc != SQLITE_OK) {
        cannotSave(classify(rc, sysErrno), errorText(db_, rc));
        return false;
    }
    pendingValues_.clear();
    pendingClear_ = false;
    hasPending_ = false;
    unsynced_ = unsynced;
    lastError_.clear();
    why_.clear();
    state_ = State::Saving;
    committed();
    return true;
}

void PrefStore::flush() {
    commitPending(true);
}

void PrefStore::tick(double realSeconds) {
    const double dt = realSeconds > 0.0 ? realSeconds : 0.0; // NaN and negative steps add nothing
    if (!hasPending_) {
        // Nothing waits, but the player is told progress cannot be saved:
        // look now and then whether it can be again.
        if (state_ == State::Saving) return;
        reopenAge_ += dt;
        if (reopenAge_ < kReopenDelay) return;
        reopenAge_ = 0.0;
        if (db_) commitPending(true);
        else reopen();
        return;
    }
    pendingAge_ += dt;
    if (pendingAge_ < kAutoCommitDelay) return;
    if (!commitPending(false)) pendingAge_ = 0.0; // try again after another delay
}

void PrefStore::close() {
    if (closed_) return;
    flush();
    const bool retry = hasPending_ && db_ && state_ == State::DiskFull;
    if (db_) {
        sqlite3_finalize(upsert_);
        upsert_ = nullptr;
        sqlite3_close_v2(db_); // the last connection folds the log into the file and removes it
        db_ = nullptr;
    }
    if (retry && reopen()) {
        // That may have freed the space the writes needed.
        commitPending(true);
        detach();
    }
    closed_ = true;
    lock_.reset();
    // What could not be written stays listed for unsavedSummary().
}

std::map<std::string, int> PrefStore::snapshot() const {
    return values_;
}

const fs::path& PrefStore::path() const {
    return path_;
}

const std::string& PrefStore::lastError() const {
    return lastError_;
}

std::string PrefStore::problem() const {
    switch (state_) {
    case State::Saving:
        // In the browser the page's copy of the file can fail on its own.
        if (!file_.empty() && (pageSaves() & kPageCopyFails)) return kDiskFullProblem;
        return {};
    case State::DiskFull: return kDiskFullProblem;
    case State::ReadOnly:
        return "Progress cannot be saved: " + file_.string() + " is read-only; it will be kept once its folder is writable";
    case State::WriteError:
        return "Progress cannot be saved to " + file_.string() + " (" + why_ + "); it will be saved when the file can be written";
    case State::Locked: return anotherInstance(file_) + "; progress made here will not be saved";
    case State::MemoryOnly:
        if (file_.empty()) return {};
        return "Progress will not be saved this session: " + why_;
    }
    return {};
}

std::string PrefStore::unsavedSummary() const {
    if (!hasPending_) return {};
    std::string why;
    switch (state_) {
    case State::DiskFull: why = "the disk is full"; break;
    case State::ReadOnly: why = "it is read-only"; break;
    case State::Locked: why = "another Convoy is using it"; break;
    default: why = why_.empty() ? lastError_ : why_; break;
    }
    std::string out = "Progress was not saved to " + file_.string() + " (" + why + "). Not saved: ";
    if (pendingClear_) out += pendingValues_.empty() ? "the wipe of all progress" : "the wipe of all progress, then ";
    constexpr std::size_t kListed = 12;
    std::size_t n = 0;
    for (const auto& [key, value] : pendingValues_) {
        if (n == kListed) break;
        if (n++) out += ", ";
        out += '"' + key + "\" = " + std::to_string(value);
    }
    if (pendingValues_.size() > kListed) out += " and " + std::to_string(pendingValues_.size() - kListed) + " more";
    out += '.';
    return out;
}

fs::path defaultStorePath() {
    fs::path p;
    const char* prefs = std::getenv("CONVOY_PREFS");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (prefs && *prefs) {
        p = prefs;
    } else if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        p = fs::path(xdg) / "convoy" / "prefs.sqlite3";
    } else {
        fs::path base;
        if (home && *home) {
            base = home;
        } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
            base = pw->pw_dir;
        }
        p = base.empty() ? fs::path("prefs.sqlite3") : base / ".local" / "share" / "convoy" / "prefs.sqlite3";
    }
    if (p.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
    }
    return p;
}

} // namespace engine
