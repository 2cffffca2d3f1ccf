#include "platform/engine/store/pref_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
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

// Marks a file as ours in the SQLite header ("CnvY"), so another program's
// database is never mistaken for saved progress.
constexpr int kApplicationId = 0x436e7659;
constexpr int kFormatVersion = 1;

constexpr int kSyncNormal = 1;
constexpr int kSyncFull = 2;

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
    return fail(isDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unusable, why, db);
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

// Opens an existing store file and loads it. Damaged: the file is not a
// store. Unusable: it may be fine but cannot be written here (values holds
// whatever could be read).
Opened openExisting(const fs::path& path) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return fail(OpenStatus::Damaged, "a folder is in its place");
    if (st.type() == fs::file_type::none) return fail(OpenStatus::Unusable, "it cannot be inspected: " + ec.message());
    if (!fs::is_regular_file(st)) return fail(OpenStatus::Damaged, "it is not a regular file");
    auto size = fs::file_size(path, ec);
    if (!ec && size == 0) return fail(OpenStatus::Damaged, "the file is empty");

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return failSqlite(db, rc, "opening it");
    sqlite3_extended_result_codes(db, 1);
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
    if (sqlite3_db_readonly(db, "main") == 1) {
        Opened ro = fail(OpenStatus::Unusable, "the file is read-only", db);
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
    if ((rc = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        Opened bad = failSqlite(db, rc, "setting it up");
        bad.values = std::move(o.values);
        return bad;
    }
    o.status = OpenStatus::Ok;
    o.db = db;
    return o;
}

// Builds an empty store beside `path` and renames it into place, so a crash
// part-way never leaves a half-made file under the real name.
bool createFresh(const fs::path& path, std::string& error) {
    std::error_code ec;
    fs::path dir = path.parent_path();
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) {
            error = "cannot create folder " + dir.string() + ": " + ec.message();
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
    if (rc != SQLITE_OK) error = errorText(db, rc);
    int closeRc = sqlite3_close(db);
    if (rc == SQLITE_OK && closeRc != SQLITE_OK) {
        rc = closeRc;
        error = sqlite3_errstr(closeRc);
    }
    if (rc == SQLITE_OK) {
        fs::rename(tmp, path, ec);
        if (ec) {
            rc = SQLITE_CANTOPEN;
            error = ec.message();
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

std::unique_ptr<PrefStore> PrefStore::openInMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& path, std::vector<std::string>& messages) {
    auto inMemory = [&](const std::string& why, std::map<std::string, int> values = {}) {
        messages.push_back(why + " Progress is kept in memory only and will not be saved this session.");
        auto store = openInMemory();
        store->values_ = std::move(values);
        return store;
    };
    auto adopt = [&](Opened&& o) {
        auto store = openInMemory();
        store->path_ = path;
        store->db_ = o.db;
        store->wal_ = o.wal;
        store->values_ = std::move(o.values);
        int rc = sqlite3_prepare_v3(store->db_,
                                    "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
                                    " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, SQLITE_PREPARE_PERSISTENT, &store->upsert_, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = errorText(store->db_, rc);
            sqlite3_close_v2(store->db_);
            store->db_ = nullptr;
            store->path_.clear();
            messages.push_back("Save file " + path.string() + " cannot be written (" + why +
                               "). Progress is kept in memory only and will not be saved this session.");
        }
        return store;
    };

    if (path.empty()) return inMemory("No save file was named.");
    const std::string shown = path.string();
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::none) return inMemory("Save file " + shown + " cannot be inspected (" + ec.message() + ").");
    const bool present = fs::exists(st);
    const bool danglingLink = !present && fs::is_symlink(fs::symlink_status(path, ec));

    if (present || danglingLink) {
        Opened o = danglingLink ? fail(OpenStatus::Damaged, "it is a link to a missing file") : openExisting(path);
        if (o.status == OpenStatus::Ok) return adopt(std::move(o));
        if (o.status == OpenStatus::Unusable)
            return inMemory("Save file " + shown + " cannot be used (" + o.reason + ").", std::move(o.values));
        std::string error;
        auto moved = moveAside(path, error);
        if (!moved)
            return inMemory("Save file " + shown + " is damaged (" + o.reason + ") and could not be moved aside (" +
                            error + "); it was left untouched.");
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
    if (!createFresh(path, error)) return inMemory("Save file " + shown + " cannot be created (" + error + ").");
    Opened o = openExisting(path);
    if (o.status != OpenStatus::Ok) return inMemory("New save file " + shown + " cannot be opened (" + o.reason + ").");
    return adopt(std::move(o));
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
    if (!db_) return;
    pendingValues_.insert_or_assign(key, value);
    if (!hasPending_) pendingAge_ = 0.0;
    hasPending_ = true;
}

bool PrefStore::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void PrefStore::deleteAll() {
    values_.clear();
    if (!db_) return;
    pendingValues_.clear();
    pendingClear_ = true;
    if (!hasPending_) pendingAge_ = 0.0;
    hasPending_ = true;
}

void PrefStore::recordError(const std::string& what) {
    lastError_ = "Could not save progress to " + path_.string() + ": " + what;
}

bool PrefStore::commitPending(bool durable) {
    if (!db_) {
        hasPending_ = false;
        return true;
    }
    if (!hasPending_ && !(durable && unsynced_)) return true;

    // Without a wait for the disk, a WAL commit still survives the process
    // being killed; only a power cut could lose it, until the next flush.
    const bool unsynced = wal_ && !durable;
    int rc = exec(db_, unsynced ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    // The frame loop must not wait on another process holding the file.
    sqlite3_busy_timeout(db_, durable ? 2000 : 0);
    if (rc == SQLITE_OK) rc = exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        recordError(errorText(db_, rc));
        return false;
    }
    if (pendingClear_) rc = exec(db_, "DELETE FROM prefs");
    for (auto it = pendingValues_.begin(); rc == SQLITE_OK && it != pendingValues_.end(); ++it) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, it->second);
        rc = sqlite3_step(upsert_);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    // A durable commit with nothing new still has to put earlier unsynced
    // commits on disk: rewriting a header field forces a synced commit.
    if (rc == SQLITE_OK && !hasPending_)
        rc = exec(db_, ("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str());
    if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        std::string why = errorText(db_, rc);
        exec(db_, "ROLLBACK");
        recordError(why);
        return false;
    }
    pendingValues_.clear();
    pendingClear_ = false;
    hasPending_ = false;
    unsynced_ = unsynced;
    lastError_.clear();
    committed();
    return true;
}

void PrefStore::flush() {
    commitPending(true);
}

void PrefStore::tick(double realSeconds) {
    if (!hasPending_) return;
    if (realSeconds > 0.0) pendingAge_ += realSeconds; // NaN and negative steps add nothing
    if (pendingAge_ < kAutoCommitDelay) return;
    if (!commitPending(false)) pendingAge_ = 0.0; // try again after another delay
}

void PrefStore::close() {
    if (!db_) return;
    flush();
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    pendingValues_.clear();
    pendingClear_ = false;
    hasPending_ = false;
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
