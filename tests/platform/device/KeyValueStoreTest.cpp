/*
 * Checks KeyValueStore through real SQLite files in a temporary folder that each test gets for
 * itself. A typical test sets values, lets the store close or calls flush() so that they reach the
 * file, then opens a second store on the same path and compares. Cases that need another process
 * use fork() or runWriter(), whose exit code carries the verdict back; the read-only ones also
 * take write permission from file and folder and restore it at the end. StoreLock holds the
 * database from a second connection, and log::Capture counts what the store reports.
 */
#include "platform/device/KeyValueStore.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gs {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so the result has to be
// compared with known content.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The length comes from the view, so a NUL inside the content is
// written too, and empty content leaves a file of zero bytes.
void writeFile(const fs::path& p, std::string_view content) {
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Runs the store writer program (a process of its own, not a fork of this one, whose SQLite
// state would be a copy of ours) and returns its exit code. A cross build starts it through
// the emulator that runs this test. `asNobody` runs it as "nobody" when the tests run as root,
// whom file permissions do not stop, so that a read-only folder is read-only to the writer as it
// is to a player's game.
int runWriter(std::vector<std::string> args, bool asNobody = false) {
    // Prefixes are put in front in turn, so with both the order is setpriv, emulator, writer,
    // arguments: setpriv drops the rights first and what it starts inherits that.
    std::vector<std::string> command{GS_STORE_WRITER};
    const std::string emulator = GS_TEST_EMULATOR;
    if (!emulator.empty())
        command.insert(command.begin(), emulator);
    if (asNobody && getuid() == 0)
        command.insert(command.begin(),
                       {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    command.insert(command.end(), args.begin(), args.end());
    // argv points into the strings of `command`, so it is built after the last insertion; a later
    // one could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (auto& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A writer killed by a signal gives -1, as one that did not start does, so neither can pass
    // for the exit code 1 that tests expect from a refused change.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Must stay above `file`, whose initialiser uses it: members are initialised in the order of
    // declaration.
    test::TempFolder folder;
    fs::path file = folder.path() / "prefs.db";
};

// The store's writer thread at work; these also run under the thread sanitizer.
class KeyValueStoreWriter : public KeyValueStoreTest {};

TEST_F(KeyValueStoreTest, FreshStoreGivesDefaultsAndKeepsValuesAcrossReopen) {
    {
        // Closed at the end of this block, so the store below has to take its values from the
        // file. There current_level must be 5, the second set having replaced the 4.
        KeyValueStore store(file);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.getInt("current_level", 0), 0);
        EXPECT_EQ(store.getInt("VibrateEnable", 1), 1);
        EXPECT_EQ(store.getString("version", ""), "");
        EXPECT_FALSE(store.has("current_level"));
        EXPECT_TRUE(store.setInt("current_level", 4));
        EXPECT_TRUE(store.setString("Localization_lan", "中文"));
        EXPECT_TRUE(store.setInt("current_level", 5));
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.getInt("current_level", 0), 5);
    EXPECT_EQ(store.getString("Localization_lan", ""), "中文");
    EXPECT_TRUE(store.has("Localization_lan"));
}

// A key holds one value of one type. Asking for the other type gives the caller's default, without
// conversion, while has() still reports the key; setting the other type replaces the old value.
TEST_F(KeyValueStoreTest, ValueOfTheOtherTypeReadsAsTheDefault) {
    KeyValueStore store(file);
    store.setString("version", "1.2.0");
    store.setInt("SoundEnable", 0);
    EXPECT_EQ(store.getInt("version", 7), 7);
    EXPECT_EQ(store.getString("SoundEnable", "x"), "x");
    EXPECT_TRUE(store.has("version"));
    store.setInt("version", 3);
    EXPECT_EQ(store.getInt("version", 7), 3);
    EXPECT_EQ(store.getString("version", "none"), "none");
}

TEST_F(KeyValueStoreTest, DeleteOneKeyAndDeleteAllReachTheFile) {
    {
        KeyValueStore store(file);
        store.setInt("currentLevelCache", 3);
        store.setInt("current_level", 2);
        store.setString("version", "0.1.0");
        EXPECT_TRUE(store.deleteKey("currentLevelCache"));
        // Deleting a key that is not there counts as success, so true does not mean that something
        // was removed.
        EXPECT_TRUE(store.deleteKey("never_set"));
        EXPECT_FALSE(store.has("currentLevelCache"));
    }
    {
        KeyValueStore store(file);
        EXPECT_FALSE(store.has("currentLevelCache"));
        EXPECT_EQ(store.getInt("current_level", 0), 2);
        EXPECT_TRUE(store.deleteAll());
        EXPECT_TRUE(store.entries().empty());
    }
    KeyValueStore store(file);
    EXPECT_TRUE(store.entries().empty());
}

// Spliced into a statement, the first quote in the key or value would end the literal and the rest
// would run as SQL. Two entries at the end show that no row was dropped or added.
TEST_F(KeyValueStoreTest, KeysAndValuesAreDataNeverSql) {
    KeyValueStore store(file);
    const std::string key = "k'); DROP TABLE prefs; --";
    const std::string value = "v' OR '1'='1\"; DELETE FROM prefs; --";
    EXPECT_TRUE(store.setString(key, value));
    EXPECT_TRUE(store.setInt("other", 1));
    ASSERT_TRUE(store.flush());
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getString(key, ""), value);
    EXPECT_EQ(reopened.getInt("other", 0), 1);
    EXPECT_EQ(reopened.entries().size(), 2u);
}

TEST_F(KeyValueStoreTest, EveryFlushedSetSurvivesAKill) {
    // The pipe tells the parent when the child's flush() has returned; without it the kill could
    // land halfway through the writes.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        KeyValueStore store(file);
        bool ok = true;
        for (int i = 0; i < 200; ++i) {
            // The set stands left of && so that it still runs after an earlier failure.
            ok = store.setInt("int_" + std::to_string(i), i) && ok;
            ok = store.setString("text_" + std::to_string(i), "value " + std::to_string(i)) && ok;
        }
        ok = store.flush() && ok;
        char done = ok ? 'y' : 'n';
        if (write(ready[1], &done, 1) != 1)
            _exit(2);
        // Still holding the database open when the kill lands, as a crashing game would.
        for (;;)
            pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes read() return
    // 0 and the check fail; left open, it would keep read() waiting for ever.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so the child's store gets no chance to write while closing: what
    // is read below was in the file before the kill.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(done, 'y');

    KeyValueStore store(file);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(store.getInt("int_" + std::to_string(i), -1), i);
        EXPECT_EQ(store.getString("text_" + std::to_string(i), ""), "value " + std::to_string(i));
    }
}

TEST_F(KeyValueStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    KeyValueStore{file};  // both processes start from an existing, initialised file
    // Forked while no store is open: an SQLite connection must not be carried across a fork, and
    // only the calling thread is copied. Both processes then run the same loop, with prefixes that
    // keep their keys apart, so 300 from each must make 600 entries.
    pid_t pid = fork();
    const char* who = pid == 0 ? "child_" : "parent_";
    bool ok = true;
    {
        // The block closes the store before the child reaches _exit(), which runs no destructors,
        // and before the parent counts the entries.
        KeyValueStore store(file);
        for (int i = 0; i < 300; ++i)
            ok = store.setInt(who + std::to_string(i), i) && ok;
    }
    if (pid == 0)
        _exit(ok ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ok);

    KeyValueStore store(file);
    EXPECT_EQ(store.entries().size(), 600u);
    EXPECT_EQ(store.getInt("child_299", -1), 299);
    EXPECT_EQ(store.getInt("parent_299", -1), 299);
}

TEST_F(KeyValueStoreTest, ReadsSeeWhatAnotherProcessCommitted) {
    // Stays open to the end, so the lookups after each runWriter() show that outside changes are
    // noticed without a reopen.
    KeyValueStore store(file);
    store.setInt("current_level", 1);
    store.setInt("ads_removed", 0);
    EXPECT_EQ(store.getInt("current_level", 0), 1);
    ASSERT_TRUE(store.flush()) << "ours are in the file before the other process writes";

    EXPECT_EQ(runWriter({file.string(), "set-int", "current_level", "6", "delete", "ads_removed",
                         "set-string", "version", "2.0"}),
              0);
    EXPECT_EQ(store.getInt("current_level", 0), 6);
    EXPECT_FALSE(store.has("ads_removed"));
    EXPECT_EQ(store.getString("version", ""), "2.0");

    EXPECT_EQ(runWriter({file.string(), "delete-all"}), 0);
    EXPECT_FALSE(store.has("current_level"));
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(KeyValueStoreTest, FileThatIsNotADatabaseIsKeptAsideAndAFreshStoreUsed) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The length is given because the header string ends in a NUL that is its sixteenth byte and
    // would otherwise be dropped. With the 4080 bytes of filler the file is 4096 long and begins
    // like a database without being one.
    std::string header("SQLite format 3\0", 16);
    const Case cases[] = {
        {"text", "this is not a database, it is a note the player left\n"},
        {"damaged header", header + std::string(4080, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case: in a shared one, the file set aside by the first case would be
        // counted again in the second.
        test::TempFolder here;
        fs::path f = here.path() / "prefs.db";
        writeFile(f, c.content);
        log::Capture capture;
        {
            KeyValueStore store(f);
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(capture.count("is not a valid database; kept it as"), 1u);
            EXPECT_EQ(store.getInt("current_level", 0), 0);
            EXPECT_TRUE(store.setInt("current_level", 3));
        }
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(here.path()))
            if (e.path().filename().string().starts_with("prefs.db.corrupt-"))
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), c.content);
        KeyValueStore reopened(f);
        EXPECT_EQ(reopened.getInt("current_level", 0), 3);
    }
}

TEST_F(KeyValueStoreTest, UnopenableFileGivesAWorkingStoreInMemory) {
    fs::create_directories(file);  // a folder where the database file should be
    log::Capture capture;
    KeyValueStore store(file);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(capture.count("settings will not outlive this run"), 1u);
    // Sets succeed here although nothing reaches the disk; persistent() is what tells the caller.
    EXPECT_TRUE(store.setInt("current_level", 2));
    EXPECT_EQ(store.getInt("current_level", 0), 2);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(KeyValueStoreTest, WalStoreInAReadOnlyFolderIsReadAndRefusesChanges) {
    {
        KeyValueStore store(file);
        ASSERT_TRUE(store.setInt("current_level", 7));
        ASSERT_TRUE(store.setString("Localization_lan", "Chinese"));
    }
    ASSERT_FALSE(fs::exists(fs::path(file.string() + "-wal"))) << "a clean close folds the log";
    // Bytes 18 and 19 of the SQLite header are the write and read format versions, both 2 in WAL
    // mode. The mode matters because SQLite normally wants an -shm file beside such a database,
    // and a read-only folder does not let one be created.
    ASSERT_EQ(readFile(file).substr(18, 2), std::string("\x02\x02")) << "still in WAL mode";
    const fs::path data = folder.path();
    // Others may read too, because the writer may run as "nobody". The folder also needs its
    // execute bits, or the file in it could not be reached by name.
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(file, readable);
    fs::permissions(data, readable | exec);

    // EXPECT and not ASSERT from here on, so that a failing writer still lets the test go on to
    // restore the permissions.
    EXPECT_EQ(runWriter({file.string(), "expect-read-only", "expect-int", "current_level", "7",
                         "expect-string", "Localization_lan", "Chinese"},
                        true),
              0);
    EXPECT_EQ(runWriter({file.string(), "set-int", "current_level", "8"}, true), 1);
    EXPECT_EQ(runWriter({file.string(), "delete-all"}, true), 1);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + "-wal")));

    fs::permissions(data, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    KeyValueStore reopened(file);
    EXPECT_FALSE(reopened.readOnly());
    EXPECT_EQ(reopened.getInt("current_level"), 7) << "nothing was lost or changed";
}

// The writer keeps 8 and then 9, reads each back at once, and expects the notice once for both
// changes. The file must still hold 7 afterwards, as the kept values last no longer than that
// process.
TEST_F(KeyValueStoreTest, ReadOnlyStoreKeepsChangesForTheRunAndSaysSoOnce) {
    {
        KeyValueStore store(file);
        ASSERT_TRUE(store.setInt("current_level", 7));
    }
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(file, readable);
    fs::permissions(folder.path(), readable | exec);
    // A won level is read back at once, or every Next would reload the level just won.
    EXPECT_EQ(runWriter({file.string(), "expect-read-only", "keep-int", "current_level", "8",
                         "expect-int", "current_level", "8", "keep-int", "current_level", "9",
                         "expect-int", "current_level", "9", "expect-said-once",
                         "can only be read: changes last for this run only"},
                        true),
              0);
    fs::permissions(folder.path(), fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getInt("current_level"), 7) << "the file was never changed";
}

// What a full disk leaves: the attempt to open the store for writing creates an empty -wal
// beside it, and cannot go further. The saved progress in the file must still be read.
TEST_F(KeyValueStoreTest, StoreBesideAnEmptyLogThatCannotBeWrittenIsRead) {
    {
        KeyValueStore store(file);
        ASSERT_TRUE(store.setInt("current_level", 5));
    }
    ASSERT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
    // Made by hand, since closing the store above removed its own log, and before the permissions
    // change, while the folder still takes new files.
    writeFile(file.string() + "-wal", "");
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(file, readable);
    fs::permissions(folder.path(), readable | exec);
    EXPECT_EQ(
        runWriter({file.string(), "expect-read-only", "expect-int", "current_level", "5"}, true),
        0);
    fs::permissions(folder.path(), fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// Another program holding the file in an exclusive transaction, as a backup tool or a second
// game stuck mid-write would.
class StoreLock {
public:
    // ASSERT returns from the function and cannot be used in a constructor, hence EXPECT. BEGIN
    // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first statement
    // that needs it.
    explicit StoreLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~StoreLock() { release(); }
    // A test may call this early and the destructor calls it again; the null `db` makes the second
    // call do nothing.
    void release() {
        if (!db)
            return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }

private:
    sqlite3* db = nullptr;
};

// The writer's attempts while locked fail after its busy wait; this flushes until one lands,
// a bounded number of times so that a store that never recovers fails the test, not hangs it.
bool flushUntilWritten(KeyValueStore& store) {
    for (int i = 0; i < 30; ++i)
        if (store.flush())
            return true;
    return false;
}

TEST_F(KeyValueStoreWriter, ALockedStoreKeepsTheLatestValuesSaysSoOnceAndSavesThemWhenFree) {
    // Atomic, so the count holds whichever thread runs the hook, and declared before the store so
    // that it outlives it, should a commit happen while the store closes.
    std::atomic<int> batches{0};
    log::Capture capture;
    KeyValueStore store(file);
    store.setCommittedHook([&] { ++batches; });
    ASSERT_TRUE(store.setInt("current_level", 1));
    ASSERT_TRUE(store.flush());
    ASSERT_EQ(batches, 1);

    StoreLock lock(file);
    // These 39 sets are accepted and answered from memory while the file is locked; it needs just
    // the last value, 40, once the lock goes.
    for (int level = 2; level <= 40; ++level) {
        EXPECT_TRUE(store.setInt("current_level", level));
        EXPECT_EQ(store.getInt("current_level"), level) << "what was stored is what is read";
    }
    EXPECT_TRUE(store.setString("Localization_lan", "Chinese"));
    EXPECT_TRUE(store.deleteKey("never_set"));
    // Two flushes fail, so the single log line counted below shows that the lock is reported once
    // and not at each attempt.
    EXPECT_FALSE(store.flush()) << "locked";
    EXPECT_FALSE(store.flush());
    store.update();
    EXPECT_EQ(store.getInt("current_level"), 40);
    EXPECT_EQ(capture.count("is locked by another program; changes are kept and saved once it "
                            "is free"),
              1u);
    EXPECT_EQ(capture.count("can be written again"), 0u);
    EXPECT_EQ(batches, 1) << "nothing committed while locked";

    lock.release();
    ASSERT_TRUE(flushUntilWritten(store));
    store.update();
    EXPECT_EQ(capture.count("can be written again; the changes kept are saved"), 1u);
    EXPECT_EQ(capture.count("is locked by another program"), 1u);
    EXPECT_EQ(batches, 2) << "every change made while locked went in one batch";
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getInt("current_level"), 40);
    EXPECT_EQ(reopened.getString("Localization_lan"), "Chinese");
}

TEST_F(KeyValueStoreWriter, ChangesFromTheGameAndAnotherProcessMeetInOrder) {
    KeyValueStore store(file);
    // The order decides the result: deleteAll() removes the first a and b but not c, which is set
    // after it; a comes back as 2 and is deleted again. That leaves c and d.
    store.setInt("a", 1);
    store.setInt("b", 1);
    store.deleteAll();
    store.setInt("c", 3);
    store.setInt("a", 2);
    store.deleteKey("a");
    store.setString("d", "x");
    EXPECT_FALSE(store.has("a"));
    EXPECT_FALSE(store.has("b"));
    // The deleteAll() has to be in the file before the writer adds e; applied afterwards, it would
    // remove e as well.
    ASSERT_TRUE(store.flush());
    // Another process's commit makes the game re-read the file; a change of ours made after it
    // is not yet in the file, and must not be lost by that re-read.
    EXPECT_EQ(runWriter({file.string(), "set-int", "e", "5"}), 0);
    store.setInt("f", 6);
    EXPECT_EQ(store.getInt("e"), 5);
    EXPECT_EQ(store.getInt("f"), 6);
    ASSERT_TRUE(store.flush());
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.entries(), (std::map<std::string, KeyValueStore::Value>{
                                      {"c", 3}, {"d", std::string("x")}, {"e", 5}, {"f", 6}}));
}

TEST_F(KeyValueStoreWriter, WhatIsUnwrittenAtCloseIsWrittenThen) {
    {
        // There is no flush() in this block, so closing the store is what must get the 100 values
        // written.
        KeyValueStore store(file);
        for (int i = 0; i < 100; ++i) {
            // Appended, not "k" + to_string(i): g++ 12 at -O3 warns falsely (-Wrestrict).
            std::string key = "k";
            key += std::to_string(i);
            store.setInt(key, i);
        }
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.entries().size(), 100u);
    EXPECT_EQ(reopened.getInt("k99"), 99);
}

TEST_F(KeyValueStoreTest, SetsReachTheTrace) {
    std::vector<nlohmann::json> events;
    trace::setRecorder([&](std::string_view ev, nlohmann::json f) {
        f["ev"] = ev;
        events.push_back(std::move(f));
    });
    {
        KeyValueStore store(file);
        store.setInt("current_level", 2);
        store.setString("version", "0.1.0");
    }
    // Comes before the asserts, since a failing one returns at once and would leave a recorder
    // that refers to the destroyed `events`.
    trace::clearRecorder();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (nlohmann::json{{"ev", "pref"}, {"key", "current_level"}, {"value", 2}}));
    EXPECT_EQ(events[1], (nlohmann::json{{"ev", "pref"}, {"key", "version"}, {"value", "0.1.0"}}));
}

}  // namespace
}  // namespace gs
