#pragma once

// The settings store: integer and string values by key, kept in an SQLite file in the data
// folder. Every set is committed before it returns, so a process killed right after loses
// nothing; WAL mode and a busy timeout let two game processes share one data folder.
//
// Reads come from an in-memory copy of the table. The copy stays coherent with other processes
// because every read first asks SQLite whether another connection has committed since the copy
// was made (`PRAGMA data_version`), and reloads when one has.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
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
    // (a read-only data folder) is opened read-only, so saved values are read and every change
    // is refused; a file that cannot be opened at all gives a store in memory for this run.
    // Each of these cases logs an error line.
    explicit KeyValueStore(std::filesystem::path file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A value of the other type reads as the default, as an absent key does.
    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    bool has(std::string_view key) const;

    // False (with an error line) when the database refused the write; nothing changed then.
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();

    std::map<std::string, Value> entries() const;

    const std::filesystem::path& file() const { return path; }
    // False when the store fell back to memory and nothing will survive the run.
    bool persistent() const { return onDisk; }
    // True when the saved values could be read but not written.
    bool readOnly() const { return !writable; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Cache = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    enum class OpenResult { Opened, NotADatabase, Failed };
    OpenResult open(std::string& why);
    bool openReadOnly();
    void openInMemory();
    bool refuseChange(std::string_view what) const;
    bool prepareStatements();
    void closeDatabase();
    void moveAside();
    bool set(std::string_view key, const Value& value);
    bool reload() const;
    void refresh() const;
    const Value* find(std::string_view key) const;

    std::filesystem::path path;
    bool onDisk = true;
    bool writable = true;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* removeOne = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* selectAll = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    mutable Cache cache;
    mutable std::int64_t seenVersion = -1;
};

}  // namespace gs
