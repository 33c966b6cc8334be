// The log's two audiences: the console shows a player what they can act on, the log file keeps
// every line of the engine and of the game at its own level.

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gs {
namespace {

TEST(Log, TheConsoleShowsTheEnginesWarningsAndErrorsAndVerboseShowsEverything) {
    if (std::getenv("GUNSIGHT_LOG"))
        GTEST_SKIP() << "GUNSIGHT_LOG chooses the console's lines";
    using L = log::Level;
    using S = log::Source;
    struct Case {
        S source;
        L level;
        bool shown;
    };
    // Both sources at each of the four levels. Out of verbose mode two rows are shown, the
    // engine's errors and warnings; even an error of the game stays off the console.
    const Case cases[] = {
        {S::Engine, L::Error, true},  {S::Engine, L::Warn, true}, {S::Engine, L::Info, false},
        {S::Engine, L::Debug, false}, {S::Game, L::Error, false}, {S::Game, L::Warn, false},
        {S::Game, L::Info, false},    {S::Game, L::Debug, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.source == S::Game ? "game " : "engine ") << log::levelName(c.level));
        EXPECT_EQ(log::shownOnConsole(c.source, c.level), c.shown);
        // Verbose is shared state of the log, so it is switched back before the next row checks
        // the quiet default.
        log::setVerbose(true);
        EXPECT_TRUE(log::shownOnConsole(c.source, c.level));
        log::setVerbose(false);
    }
}

TEST(Log, TheLogFileHasEveryLineWithItsLevelThoseBeforeItOpenedFirst) {
    // The process id keeps two runs at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("gunsight-logfile-" + std::to_string(::getpid()) + ".log");
    // Must come before the first line: it keeps what is said while no file is open, and openFile
    // then writes that out ahead of newer lines.
    log::holdForFile();
    log::logger(log::Source::Engine).debug("said before the file opened");
    ASSERT_TRUE(log::openFile(path.string()));
    EXPECT_EQ(log::filePath(), path.string());
    log::logger(log::Source::Game).error("dvn a developer's diagnostic");
    log::logger(log::Source::Engine).info("an engine line");
    log::closeFile();
    EXPECT_EQ(log::filePath(), "");
    log::logger(log::Source::Engine).info("said after it closed");

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string logged = text.str();
    const auto before = logged.find("[debug] said before the file opened");
    const auto game = logged.find("[error] dvn a developer's diagnostic");
    EXPECT_NE(before, std::string::npos) << logged;
    EXPECT_NE(game, std::string::npos) << logged;
    // Compares positions in the text: the held line has to stand ahead of one logged after
    // opening.
    EXPECT_LT(before, game);
    EXPECT_NE(logged.find("[info] an engine line"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("said after it closed"), std::string::npos) << logged;
    std::filesystem::remove(path);
}

TEST(Log, ALogFileThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
    // Has to exist before the attempt, because the failure is reported from inside openFile.
    log::Capture capture;
    EXPECT_FALSE(log::openFile("/nonexistent-folder/gunsight.log"));
    EXPECT_EQ(capture.count("log: cannot write /nonexistent-folder/gunsight.log"), 1u);
    EXPECT_EQ(log::filePath(), "");
}

}  // namespace
}  // namespace gs
