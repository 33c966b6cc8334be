#include "platform/device/KeyValueStore.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/device/StoreSync.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

namespace gs {

namespace fs = std::filesystem;

namespace {

// Long enough to ride out another process's write, short enough that a wedged peer cannot
// freeze the game for good.
constexpr int busyTimeoutMs = 5000;

bool isNotADatabase(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// An SQLite URI naming the file, so open modes can be given as query parameters.
std::string fileUri(const fs::path& p, std::string_view query) {
    std::string out = "file:";
    for (unsigned char c : fs::absolute(p).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    out += '?';
    out += query;
    return out;
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : path(std::move(file)) {
    std::string why;
    OpenResult result = open(why);
    if (result == OpenResult::NotADatabase) {
        closeDatabase();
        moveAside();
        result = open(why);
    }
    if (result == OpenResult::Opened)
        return;
    closeDatabase();
    if (openReadOnly()) {
        log::error(
            "Settings store {} can only be read ({}); saved settings are used, changes "
            "will not be kept",
            path.string(), why);
        return;
    }
    log::error("Settings store {} could not be opened ({}); settings will not outlive this run",
               path.string(), why);
    openInMemory();
}

bool KeyValueStore::openReadOnly() {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    auto attempt = [&](std::string_view query) {
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(fileUri(path, query).c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, busyTimeoutMs);
            if (prepareStatements() && reload())
                return true;
        }
        closeDatabase();
        return false;
    };
    writable = false;
    if (attempt("mode=ro"))
        return true;
    // A WAL store whose -wal and -shm files are gone (a clean close) holds everything in the
    // main file, but SQLite can read it without making them only when told the file will not
    // change. Where a -wal is left, that would hide the changes in it, so the store is not
    // opened at all.
    if (!fs::exists(withSuffix(path, "-wal"), ec) && attempt("immutable=1"))
        return true;
    writable = true;
    return false;
}

bool KeyValueStore::refuseChange(std::string_view what) const {
    if (writable)
        return false;
    log::error("Settings store {} can only be read: {} was not saved", path.string(), what);
    return true;
}

KeyValueStore::~KeyValueStore() {
    closeDatabase();
}

KeyValueStore::OpenResult KeyValueStore::open(std::string& why) {
    auto failed = [&](int rc) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return isNotADatabase(rc) ? OpenResult::NotADatabase : OpenResult::Failed;
    };
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr); rc != SQLITE_OK)
        return failed(rc);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // WAL with synchronous=NORMAL: a commit is in the log before the call returns, so only a
    // power cut (not a crash or kill) can take the latest sets with it.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    if (int rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return failed(rc);
    sqlite3_stmt* check = nullptr;
    if (int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr); rc != SQLITE_OK)
        return failed(rc);
    int rc = sqlite3_step(check);
    bool healthy =
        rc == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW)
        return failed(rc);
    if (!healthy) {
        why = "damaged pages";
        return OpenResult::NotADatabase;
    }
    if (!prepareStatements() || !reload())
        return failed(sqlite3_errcode(db));
    return OpenResult::Opened;
}

void KeyValueStore::openInMemory() {
    onDisk = false;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        closeDatabase();
        return;
    }
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    if (!prepareStatements() || !reload())
        closeDatabase();
}

bool KeyValueStore::prepareStatements() {
    auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
               SQLITE_OK;
    };
    return prepare(
               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               &upsert) &&
           prepare("DELETE FROM prefs WHERE key = ?1", &removeOne) &&
           prepare("DELETE FROM prefs", &removeAll) &&
           prepare("SELECT key, value FROM prefs", &selectAll) &&
           prepare("PRAGMA data_version", &dataVersion);
}

void KeyValueStore::closeDatabase() {
    for (sqlite3_stmt** stmt : {&upsert, &removeOne, &removeAll, &selectAll, &dataVersion}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db)
        sqlite3_close(db);
    db = nullptr;
}

void KeyValueStore::moveAside() {
    fs::path aside = withSuffix(path, ".corrupt-" + timestamp());
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = withSuffix(path, ".corrupt-" + timestamp() + "-" + std::to_string(n));
    fs::rename(path, aside, ec);
    if (ec) {
        log::error("Settings store {} is not a valid database and could not be moved aside ({})",
                   path.string(), ec.message());
        return;
    }
    // The write-ahead log belongs to the damaged file; keep it with it. The shared-memory index
    // is rebuilt from the log, so it can go.
    std::error_code ignored;
    if (fs::exists(withSuffix(path, "-wal"), ignored))
        fs::rename(withSuffix(path, "-wal"), withSuffix(aside, "-wal"), ignored);
    fs::remove(withSuffix(path, "-shm"), ignored);
    log::error("Settings store {} is not a valid database; kept it as {} and started a fresh one",
               path.string(), aside.string());
}

bool KeyValueStore::reload() const {
    if (sqlite3_step(dataVersion) != SQLITE_ROW) {
        sqlite3_reset(dataVersion);
        return false;
    }
    std::int64_t version = sqlite3_column_int64(dataVersion, 0);
    sqlite3_reset(dataVersion);
    Cache fresh;
    int rc;
    while ((rc = sqlite3_step(selectAll)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(selectAll, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(selectAll, 0)));
        switch (sqlite3_column_type(selectAll, 1)) {
            case SQLITE_INTEGER: {
                std::int64_t v = sqlite3_column_int64(selectAll, 1);
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    fresh.emplace(std::move(key), static_cast<int>(v));
                break;
            }
            case SQLITE_TEXT:
                fresh.emplace(
                    std::move(key),
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(selectAll, 1)),
                                static_cast<size_t>(sqlite3_column_bytes(selectAll, 1))));
                break;
            default:
                break;  // values of other types were not written by the game
        }
    }
    sqlite3_reset(selectAll);
    if (rc != SQLITE_DONE)
        return false;
    cache = std::move(fresh);
    seenVersion = version;
    return true;
}

void KeyValueStore::refresh() const {
    if (!db || sqlite3_step(dataVersion) != SQLITE_ROW) {
        if (db)
            sqlite3_reset(dataVersion);
        return;
    }
    std::int64_t version = sqlite3_column_int64(dataVersion, 0);
    sqlite3_reset(dataVersion);
    if (version != seenVersion && !reload())
        log::error("Settings store {} could not be read: {}", path.string(), sqlite3_errmsg(db));
}

const KeyValueStore::Value* KeyValueStore::find(std::string_view key) const {
    refresh();
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : &it->second;
}

int KeyValueStore::getInt(std::string_view key, int defaultValue) const {
    const Value* v = find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

bool KeyValueStore::has(std::string_view key) const {
    return find(key) != nullptr;
}

bool KeyValueStore::setInt(std::string_view key, int value) {
    return set(key, value);
}

bool KeyValueStore::setString(std::string_view key, std::string_view value) {
    return set(key, std::string(value));
}

bool KeyValueStore::set(std::string_view key, const Value& value) {
    if (!db || refuseChange("\"" + std::string(key) + "\""))
        return false;
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int64(upsert, 2, *i);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    if (rc != SQLITE_DONE) {
        log::error("Settings store could not save \"{}\": {}", key, sqlite3_errmsg(db));
        return false;
    }
    auto it = cache.find(key);
    if (it == cache.end())
        cache.emplace(std::string(key), value);
    else
        it->second = value;
    std::visit([&](const auto& v) { trace::record("pref", {{"key", key}, {"value", v}}); }, value);
    persistStoreSoon();
    return true;
}

bool KeyValueStore::deleteKey(std::string_view key) {
    if (!db || refuseChange("deleting \"" + std::string(key) + "\""))
        return false;
    sqlite3_bind_text(removeOne, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(removeOne);
    sqlite3_reset(removeOne);
    sqlite3_clear_bindings(removeOne);
    if (rc != SQLITE_DONE) {
        log::error("Settings store could not delete \"{}\": {}", key, sqlite3_errmsg(db));
        return false;
    }
    if (auto it = cache.find(key); it != cache.end())
        cache.erase(it);
    persistStoreSoon();
    return true;
}

bool KeyValueStore::deleteAll() {
    if (!db || refuseChange("clearing every setting"))
        return false;
    int rc = sqlite3_step(removeAll);
    sqlite3_reset(removeAll);
    if (rc != SQLITE_DONE) {
        log::error("Settings store could not be cleared: {}", sqlite3_errmsg(db));
        return false;
    }
    cache.clear();
    persistStoreSoon();
    return true;
}

std::map<std::string, KeyValueStore::Value> KeyValueStore::entries() const {
    refresh();
    return {cache.begin(), cache.end()};
}

}  // namespace gs
