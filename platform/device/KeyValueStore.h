#pragma once

// The settings store: integer and string values by key, kept in an SQLite file in the data
// folder. The game never waits on the disk for it: a change takes effect in the store's
// in-memory copy at once, so every read that follows sees it whatever the disk does, and a
// writer thread of the store's own commits it, keeping only the latest value of each key while
// the file is busy. A store another program holds locked, or on a full disk, keeps what the
// game changed, says so once, retries, and says once when it can write again. WAL mode lets two
// game processes share one data folder.
//
// Reads come from the in-memory copy. The copy stays coherent with other processes because
// every read first asks SQLite whether another connection has committed since the copy was made
// (`PRAGMA data_version`), and reloads when one has, with this run's own unwritten changes on
// top.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace gs {

class KeyValueStore {
public:
    using Value = std::variant<int, std::string>;

    // Opens or creates the store. It never fails: a file that is not a valid database is moved
    // aside (kept under a new name) and a fresh store is made; a store that can only be read
    // (a read-only data folder or file, a full disk) is opened read-only, so saved values are
    // read and changes last for this run only; a file that cannot be opened at all gives a
    // store in memory for this run. Each of these cases logs an error line.
    explicit KeyValueStore(std::filesystem::path file);
    // Gives the writer one last chance at what is still unwritten (logged when it fails).
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A value of the other type reads as the default, as an absent key does.
    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    bool has(std::string_view key) const;

    // The change holds for every read of this run at once. False when it will not reach the
    // file, since the store can only be read (said once); true when it is on its way there.
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();

    // Waits until every change made so far is committed, or until the writer's attempt at them
    // failed (a locked or full store); true when they are all in the file. For tools and tests
    // that must know; the game's frames never call it.
    bool flush();
    // Once a frame: says what the writer met since (locked, failing, writing again), once each
    // time it changes, so the lines come from the thread that runs the game and its trace.
    void update();
    // Called on the writer's thread after each batch of changes is committed to the file, for a
    // backend that must do more once the data is written (such as sync it to lasting storage).
    // Set before the first change.
    void setCommittedHook(std::function<void()> hook);

    std::map<std::string, Value> entries() const;

    const std::filesystem::path& file() const { return path; }
    // False when the store fell back to memory and nothing will survive the run.
    bool persistent() const { return onDisk; }
    // True when the saved values could be read but not written.
    bool readOnly() const { return !writable; }

private:
    // What this run changed and the file does not hold yet, in order: all keys gone first when
    // `clearFirst`, then each key's latest value (none: deleted).
    struct Changes {
        bool clearFirst = false;
        std::map<std::string, std::optional<Value>, std::less<>> values;
        bool empty() const { return !clearFirst && values.empty(); }
        void add(std::string_view key, std::optional<Value> value);
        void clear();
        // `newer` on top of these.
        void absorb(Changes&& newer);
    };
    enum class WriterState { Writing, Locked, Failing };
    enum class Commit { Done, Busy, Failed };

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Cache = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    enum class OpenResult { Opened, NotADatabase, Failed };
    OpenResult open(std::string& why);
    bool openReadOnly();
    void openInMemory();
    bool prepareStatements();
    void closeDatabase();
    void moveAside();
    bool change(std::string_view key, std::optional<Value> value);
    bool submit(Changes changes);
    void writerLoop();
    // One attempt at what is pending, on the calling thread.
    Commit writeOnce(sqlite3*& connection);
    Commit commit(sqlite3*& writer, const Changes& changes, std::string& why) const;
    void report();
    bool reload() const;
    void refresh() const;
    const Value* find(std::string_view key) const;

    std::filesystem::path path;
    bool onDisk = true;
    bool writable = true;
    sqlite3* db = nullptr;  // the game thread's, for reads
    sqlite3_stmt* selectAll = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    mutable Cache cache;
    mutable std::int64_t seenVersion = -1;
    mutable bool readErrorSaid = false;
    // Changes of a store that cannot be written, kept on top of what is read for this run.
    Changes kept;
    bool readOnlySaid = false;

    // Shared with the writer thread, under `lock`.
    mutable std::mutex lock;
    std::condition_variable wake;      // the writer: work or stop
    std::condition_variable progress;  // flush: an attempt ended
    Changes pending;
    Changes inFlight;
    std::uint64_t submitted = 0, committed = 0;  // changes handed over, and of them written
    std::uint64_t started = 0, finished = 0;     // the writer's attempts
    WriterState state = WriterState::Writing;
    std::string failure;
    bool stopping = false;
    bool lostAtClose = false;
    std::function<void()> committedHook;
    std::thread writer;
    sqlite3* pageConnection = nullptr;  // the browser's writer connection, which has no thread
    // What the main thread last said of the writer's state.
    WriterState said = WriterState::Writing;
};

}  // namespace gs
