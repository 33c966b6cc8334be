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

// Opening (at start, before the first frame) rides out another process's write; a wedged peer
// cannot hold the start up for good.
constexpr int busyTimeoutMs = 5000;
// The writer's wait for a busy file before it looks at what else came in and tries again.
constexpr int writerBusyTimeoutMs = 1000;
// After a failure that is not a lock (a full disk, a file made read-only), the writer waits
// this long before it tries again.
constexpr std::chrono::milliseconds retryAfter{1000};

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isNotADatabase(int rc) {
    // Extended result codes carry the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff is 11, SQLITE_CORRUPT.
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
    // Everything outside the plain set is escaped byte by byte, so a '?' or '#' in a folder name
    // cannot end the path early: "/a b" becomes "/a%20b". The path is made absolute because a URI
    // path is expected to start with a slash here.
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
    if (result == OpenResult::Opened) {
        // Reads on the game's thread never wait for a busy file: they keep the copy instead.
        sqlite3_busy_timeout(db, 0);
        return;
    }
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
            if (prepareStatements() && reload()) {
                sqlite3_busy_timeout(db, 0);
                return true;
            }
        }
        closeDatabase();
        return false;
    };
    writable = false;
    if (attempt("mode=ro"))
        return true;
    // A WAL store whose -wal and -shm files are gone (a clean close) holds everything in the
    // main file, but SQLite can read it without making them only when told the file will not
    // change. Where a -wal with frames is left, that would hide the changes in it, so the store
    // is not opened at all. An empty -wal holds nothing: a full disk leaves one behind when the
    // attempt to open the store for writing creates it and cannot grow the index beside it.
    const auto walSize = fs::file_size(withSuffix(path, "-wal"), ec);
    if ((ec || walSize == 0) && attempt("immutable=1"))
        return true;
    writable = true;
    return false;
}

KeyValueStore::~KeyValueStore() {
    if (writer.joinable()) {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_one();
        writer.join();
        if (lostAtClose)
            log::error("Settings store {} could not save the last changes before closing ({})",
                       path.string(), failure);
    }
    if (pageConnection)
        sqlite3_close(pageConnection);
    closeDatabase();
}

KeyValueStore::OpenResult KeyValueStore::open(std::string& why) {
    auto failed = [&](int rc) {
        // SQLite usually leaves a handle even when opening fails, and its message is the more
        // exact one. Without a handle only the general text for the code is left.
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return isNotADatabase(rc) ? OpenResult::NotADatabase : OpenResult::Failed;
    };
    std::error_code ec;
    // An error here is not checked, since the open below then fails and reports it.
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
    // Opening alone does not read the file, so this is normally where a file that is no database
    // shows itself.
    if (int rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return failed(rc);
    sqlite3_stmt* check = nullptr;
    if (int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr); rc != SQLITE_OK)
        return failed(rc);
    // A sound file gives a single row "ok"; otherwise the rows describe problems, and the first is
    // enough to decide.
    int rc = sqlite3_step(check);
    bool healthy =
        rc == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    // Finalized before either return below, because sqlite3_close refuses to close while a
    // statement is open.
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW)
        return failed(rc);
    if (!healthy) {
        why = "damaged pages";
        // Damage found by the check is reported like a foreign file, so the constructor moves this
        // one aside too.
        return OpenResult::NotADatabase;
    }
    if (!prepareStatements() || !reload())
        return failed(sqlite3_errcode(db));
    return OpenResult::Opened;
}

void KeyValueStore::openInMemory() {
    // The in-memory copy is the whole store then.
    onDisk = false;
    cache.clear();
}

bool KeyValueStore::prepareStatements() {
    auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
               SQLITE_OK;
    };
    return prepare("SELECT key, value FROM prefs", &selectAll) &&
           prepare("PRAGMA data_version", &dataVersion);
}

void KeyValueStore::closeDatabase() {
    for (sqlite3_stmt** stmt : {&selectAll, &dataVersion}) {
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
    // A second damaged file within the same second gets "-1" after the time, the next "-2", so an
    // earlier copy is not overwritten.
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = withSuffix(path, ".corrupt-" + timestamp() + "-" + std::to_string(n));
    fs::rename(path, aside, ec);
    // The damaged file is then still in place; the constructor's second `open` meets it again and
    // the later fallbacks take over.
    if (ec) {
        log::error("Settings store {} is not a valid database and could not be moved aside ({})",
                   path.string(), ec.message());
        return;
    }
    // The write-ahead log belongs to the damaged file; keep it with it. The shared-memory index
    // is rebuilt from the log, so it can go.
    std::error_code ignored;
    // Both files keep matching names, so SQLite finds the log when the kept copy is opened. Left
    // under the old name, it would lie beside the fresh database.
    if (fs::exists(withSuffix(path, "-wal"), ignored))
        fs::rename(withSuffix(path, "-wal"), withSuffix(aside, "-wal"), ignored);
    fs::remove(withSuffix(path, "-shm"), ignored);
    log::error("Settings store {} is not a valid database; kept it as {} and started a fresh one",
               path.string(), aside.string());
}

bool KeyValueStore::reload() const {
    // This run's changes the file may not hold yet, taken before the file is read: one the
    // writer commits meanwhile is then in the file, in this copy, or in both.
    Changes overlay = kept;
    {
        std::lock_guard guard(lock);
        overlay.absorb(Changes(inFlight));
        overlay.absorb(Changes(pending));
    }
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
    if (overlay.clearFirst)
        fresh.clear();
    for (const auto& [key, value] : overlay.values) {
        if (!value)
            fresh.erase(key);
        else
            fresh.insert_or_assign(key, *value);
    }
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
    // A busy file is read on a later call; the copy serves meanwhile.
    if (version != seenVersion && !reload() && !isBusy(sqlite3_errcode(db)) && !readErrorSaid) {
        readErrorSaid = true;
        log::error("Settings store {} could not be read: {}", path.string(), sqlite3_errmsg(db));
    }
}

// The pointer leads into the cache and lasts only until the entry is erased or a reload replaces
// the cache, so the getters copy the value at once.
const KeyValueStore::Value* KeyValueStore::find(std::string_view key) const {
    refresh();
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : &it->second;
}

int KeyValueStore::getInt(std::string_view key, int defaultValue) const {
    const Value* v = find(key);
    // A value of the other type gives the default and is not converted: for the text "5" `getInt`
    // returns `defaultValue`, though `has` is true.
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
    return change(key, value);
}

bool KeyValueStore::setString(std::string_view key, std::string_view value) {
    return change(key, std::string(value));
}

bool KeyValueStore::deleteKey(std::string_view key) {
    return change(key, std::nullopt);
}

bool KeyValueStore::deleteAll() {
    cache.clear();
    Changes all;
    all.clear();
    return submit(std::move(all));
}

bool KeyValueStore::change(std::string_view key, std::optional<Value> value) {
    if (value) {
        cache.insert_or_assign(std::string(key), *value);
        std::visit(
            [&](const auto& v) {
                trace::record("pref", {{"key", key}, {"value", v}});
            },
            *value);
    } else if (auto it = cache.find(key); it != cache.end()) {
        cache.erase(it);
    }
    Changes one;
    one.add(key, std::move(value));
    return submit(std::move(one));
}

bool KeyValueStore::submit(Changes changes) {
    if (!onDisk)
        return true;
    if (!writable) {
        kept.absorb(std::move(changes));
        if (!readOnlySaid) {
            readOnlySaid = true;
            log::error("Settings store {} can only be read: changes last for this run only",
                       path.string());
        }
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page has no threads to spare, and needs none here: its file is in memory until
    // persistStoreSoon copies it out, so a commit costs the frame next to nothing.
    {
        std::lock_guard guard(lock);
        pending.absorb(std::move(changes));
        ++submitted;
    }
    writeOnce(pageConnection);
#else
    {
        std::lock_guard guard(lock);
        pending.absorb(std::move(changes));
        ++submitted;
        if (!writer.joinable())
            writer = std::thread(&KeyValueStore::writerLoop, this);
    }
    wake.notify_one();
#endif
    return true;
}

KeyValueStore::Commit KeyValueStore::writeOnce(sqlite3*& connection) {
    std::unique_lock guard(lock);
    inFlight = std::move(pending);
    pending = {};
    const std::uint64_t upTo = submitted;
    ++started;
    const auto hook = committedHook;
    guard.unlock();
    std::string why;
    const Commit result = commit(connection, inFlight, why);
    // Before a flush hears of it, so that what the hook does is part of being written.
    if (result == Commit::Done) {
        persistStoreSoon();
        if (hook)
            hook();
    }
    guard.lock();
    ++finished;
    if (result == Commit::Done) {
        committed = upTo;
        inFlight = {};
        state = WriterState::Writing;
    } else {
        // Back in front of whatever came in meanwhile, which is newer.
        inFlight.absorb(std::move(pending));
        pending = std::move(inFlight);
        inFlight = {};
        state = result == Commit::Busy ? WriterState::Locked : WriterState::Failing;
        failure = why;
    }
    progress.notify_all();
    return result;
}

void KeyValueStore::writerLoop() {
    sqlite3* connection = nullptr;
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [&] { return stopping || !pending.empty(); });
        if (pending.empty())
            break;
        guard.unlock();
        const Commit result = writeOnce(connection);
        guard.lock();
        if (result == Commit::Done)
            continue;
        if (stopping) {
            lostAtClose = true;
            break;
        }
        // A busy file was already waited for; anything else gets a pause before the next try.
        if (result == Commit::Failed)
            wake.wait_for(guard, retryAfter, [&] { return stopping; });
    }
    guard.unlock();
    if (connection)
        sqlite3_close(connection);
}

KeyValueStore::Commit KeyValueStore::commit(sqlite3*& connection, const Changes& changes,
                                            std::string& why) const {
    if (!connection) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        if (int rc = sqlite3_open_v2(path.c_str(), &connection, flags, nullptr); rc != SQLITE_OK) {
            why = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc);
            sqlite3_close(connection);
            connection = nullptr;
            return isBusy(rc) ? Commit::Busy : Commit::Failed;
        }
        sqlite3_busy_timeout(connection, writerBusyTimeoutMs);
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    auto finish = [&](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            why = sqlite3_errmsg(connection);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        if (rc == SQLITE_OK || rc == SQLITE_DONE)
            return Commit::Done;
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        return isBusy(rc) ? Commit::Busy : Commit::Failed;
    };
    auto exec = [&](const char* sql) {
        return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
    };
    if (int rc = exec("BEGIN IMMEDIATE"); rc != SQLITE_OK)
        return finish(rc);
    if (changes.clearFirst)
        if (int rc = exec("DELETE FROM prefs"); rc != SQLITE_OK)
            return finish(rc);
    if (int rc = sqlite3_prepare_v2(connection,
                                    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, &upsert, nullptr);
        rc != SQLITE_OK)
        return finish(rc);
    if (int rc = sqlite3_prepare_v2(connection, "DELETE FROM prefs WHERE key = ?1", -1, &remove,
                                    nullptr);
        rc != SQLITE_OK)
        return finish(rc);
    for (const auto& [key, value] : changes.values) {
        sqlite3_stmt* stmt = value ? upsert : remove;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const int* i = std::get_if<int>(&*value)) {
                sqlite3_bind_int64(stmt, 2, *i);
            } else {
                const auto& text = std::get<std::string>(*value);
                sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE)
            return finish(rc);
    }
    return finish(exec("COMMIT"));
}

bool KeyValueStore::flush() {
    if (!writer.joinable()) {
        report();
        std::lock_guard guard(lock);
        return onDisk && writable && committed == submitted;
    }
    std::unique_lock guard(lock);
    // Done when they are committed, or when an attempt that began after this call (so with
    // all of them in it) has failed.
    const std::uint64_t target = submitted, mark = started;
    progress.wait(guard, [&] { return committed >= target || finished > mark; });
    const bool done = committed >= target;
    guard.unlock();
    report();
    return done;
}

void KeyValueStore::update() {
    report();
}

void KeyValueStore::report() {
    WriterState now;
    std::string why;
    {
        std::lock_guard guard(lock);
        now = state;
        why = failure;
    }
    if (now == said)
        return;
    said = now;
    switch (now) {
        case WriterState::Locked:
            log::warn(
                "Settings store {} is locked by another program; changes are kept and saved "
                "once it is free",
                path.string());
            break;
        case WriterState::Failing:
            log::error(
                "Settings store {} cannot be written ({}); changes are kept and saved once it "
                "can be",
                path.string(), why);
            break;
        case WriterState::Writing:
            log::warn("Settings store {} can be written again; the changes kept are saved",
                      path.string());
            break;
    }
}

void KeyValueStore::setCommittedHook(std::function<void()> hook) {
    std::lock_guard guard(lock);
    committedHook = std::move(hook);
}

void KeyValueStore::Changes::add(std::string_view key, std::optional<Value> value) {
    if (auto it = values.find(key); it != values.end())
        it->second = std::move(value);
    else
        values.emplace(std::string(key), std::move(value));
}

void KeyValueStore::Changes::clear() {
    clearFirst = true;
    values.clear();
}

void KeyValueStore::Changes::absorb(Changes&& newer) {
    if (newer.clearFirst) {
        *this = std::move(newer);
        return;
    }
    for (auto& [key, value] : newer.values)
        add(key, std::move(value));
}

std::map<std::string, KeyValueStore::Value> KeyValueStore::entries() const {
    refresh();
    // The result is a separate copy sorted by key, which later changes to the store do not touch.
    return {cache.begin(), cache.end()};
}

}  // namespace gs
