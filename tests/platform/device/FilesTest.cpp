/*
 * Exercises Files, which reads, writes, appends and removes paths relative to one root folder, and
 * the lookup of the platform data folder. A read returns its text and its error apart, so a
 * missing file can be told from a failed read. The fixture's root does not exist at first, so the
 * first write has to create it.
 */
#include "platform/device/Files.h"

#include "tests/platform/device/ScopedEnv.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace gs {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    // A folder below the temporary one, so that a test can place a file just outside the root. The
    // order of these members matters: root is built from folder, and files from root.
    fs::path root = folder.path() / "data-root";
    Files files{root};
};

TEST_F(FilesTest, WriteCreatesMissingFoldersAndReadGivesTheWholeText) {
    const std::string content = "{\"is_banner_open\": 0}\n第二行";
    ASSERT_TRUE(files.writeText("data/remote.data", content));
    EXPECT_TRUE(fs::is_regular_file(root / "data" / "remote.data"));
    EXPECT_TRUE(files.exists("data/remote.data"));
    EXPECT_EQ(files.readText("data/remote.data").text, content);

    // Shorter than the first text, so leftovers of the old content would show.
    ASSERT_TRUE(files.writeText("data/remote.data", "short"));
    EXPECT_EQ(files.readText("data/remote.data").text, "short");
    // The replacement goes through a temporary file that must not be left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "data"), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, MissingFileIsNoTextAndNoError) {
    auto read = files.readText("data/remote.data");
    EXPECT_FALSE(read.text);
    EXPECT_TRUE(read.error.empty());
    EXPECT_FALSE(files.exists("data/remote.data"));
}

TEST_F(FilesTest, FolderInPlaceOfAFileIsAReadError) {
    ASSERT_TRUE(files.createDirectories("data/remote.data"));
    auto read = files.readText("data/remote.data");
    EXPECT_FALSE(read.text);
    EXPECT_FALSE(read.error.empty());
    auto write = files.writeText("data/remote.data", "x");
    EXPECT_FALSE(write);
    EXPECT_FALSE(write.error.empty());
}

TEST_F(FilesTest, DeleteRemovesFilesAndForgivesWhatIsNotThere) {
    ASSERT_TRUE(files.writeText("data/weapon_remote.data", "{}"));
    EXPECT_TRUE(files.remove("data/weapon_remote.data"));
    EXPECT_FALSE(files.exists("data/weapon_remote.data"));
    EXPECT_TRUE(files.remove("data/weapon_remote.data"));
    // The folder is empty by now, so this covers removing an empty folder.
    EXPECT_TRUE(files.remove("data"));
    EXPECT_FALSE(fs::exists(root / "data"));
}

TEST_F(FilesTest, AppendAddsToTheEnd) {
    ASSERT_TRUE(files.appendText("analytics.jsonl", "one\n"));
    ASSERT_TRUE(files.appendText("analytics.jsonl", "two\n"));
    EXPECT_EQ(files.readText("analytics.jsonl").text, "one\ntwo\n");
}

TEST_F(FilesTest, PathsThatLeaveTheDataFolderAreRefused) {
    fs::create_directories(folder.path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the attempts begin.
    std::ofstream(folder.path() / "outside.txt") << "secret";
    // Paths are judged by where their dots lead: data/../../outside.txt ends beside the root, and
    // data/.. ends at the root itself, which is refused too.
    const char* refused[] = {
        "", "/etc/passwd", "../outside.txt", "data/../../outside.txt", "data/..", "..", ".", "./"};
    for (const char* p : refused) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(files.resolve(p));
        EXPECT_FALSE(files.readText(p).text);
        EXPECT_FALSE(files.readText(p).error.empty());
        EXPECT_FALSE(files.writeText(p, "x"));
        EXPECT_FALSE(files.appendText(p, "x"));
        EXPECT_FALSE(files.createDirectories(p));
        EXPECT_FALSE(files.remove(p));
        EXPECT_FALSE(files.exists(p));
    }
    // An overwrite would make the first character 'x', and a removal would leave nothing to read.
    EXPECT_EQ(std::ifstream(folder.path() / "outside.txt").rdbuf()->sgetc(), 's');
    EXPECT_EQ(files.resolve("data/./remote.data"), root / "data" / "remote.data");
}

TEST(DataFolderTest, IsTheGamesFolderUnderXdgDataHomeElseTheHomeFolderAndExists) {
    test::TempFolder root;
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", (root.path() / "xdg").c_str());
        EXPECT_EQ(Files::platformDataFolder(), root.path() / "xdg" / "gunsight" / "gunsight");
        EXPECT_TRUE(fs::is_directory(root.path() / "xdg" / "gunsight" / "gunsight"));
    }
    test::ScopedEnv home("HOME", (root.path() / "pilot").c_str());
    const fs::path expected = root.path() / "pilot" / ".local" / "share" / "gunsight" / "gunsight";
    {
        // A relative XDG_DATA_HOME is passed over in favour of HOME, and no folder is made for it.
        test::ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(Files::platformDataFolder(), expected);
        EXPECT_FALSE(fs::exists("relative"));
    }
    // Removed so that the next call must create the folder again.
    fs::remove_all(expected);
    test::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(Files::platformDataFolder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

}  // namespace
}  // namespace gs
