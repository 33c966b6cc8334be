/*
 * Checks which addresses an opener accepts and how an accepted one reaches the outside program.
 * The first test works in record-only mode and compares the opener's own list with the "url" trace
 * events. The second puts a script in front of PATH, launches it and reads back the arguments it
 * saved.
 */
#include "platform/device/UrlOpener.h"

#include "platform/core/Trace.h"
#include "tests/platform/device/ScopedEnv.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace gs {
namespace {

namespace fs = std::filesystem;

TEST(UrlOpenerTest, OnlyHttpAndHttpsAreOpened) {
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(document.cookie)",
        "JavaScript:alert(1)",
        "data:text/html,<script>alert(1)</script>",
        "ftp://example.com/file",
        "market://details?id=com.gunsight.game",
        "//example.com/page",
        "example.com",
        "http://",
        "https://example.com/a b",
        "https://example.com/\nfile:///etc/passwd",
        "",
    };
    std::vector<std::string> traced;
    // The recorder keeps a reference to the local list, so it has to be cleared before this test
    // returns.
    trace::setRecorder([&](std::string_view ev, nlohmann::json f) {
        if (ev == "url")
            traced.push_back(f["url"]);
    });
    UrlOpener opener(UrlOpener::Mode::RecordOnly);
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(opener.open(url));
    }
    EXPECT_TRUE(opener.opened().empty());
    EXPECT_TRUE(traced.empty());

    EXPECT_TRUE(opener.open("https://example.com/rate?game=gunsight"));
    EXPECT_TRUE(opener.open("HTTP://Example.com/"));
    trace::clearRecorder();
    const std::vector<std::string> expected = {"https://example.com/rate?game=gunsight",
                                               "HTTP://Example.com/"};
    EXPECT_EQ(opener.opened(), expected);
    EXPECT_EQ(traced, expected);
}

TEST(UrlOpenerTest, LauncherGetsTheUrlAsOneArgumentWithoutAShell) {
    // A stand-in for xdg-open that writes down each argument it was given on its own line.
    test::TempFolder folder;
    fs::path record = folder.path() / "args.txt";
    fs::path script = folder.path() / "xdg-open";
    // The script writes to a ".part" file and renames it when done, so the wait below, which looks
    // only for the name, cannot read a half-written record.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                          << record.string() << ".part && mv " << record.string() << ".part "
                          << record.string() << "\n";
    // A file made through ofstream has no execute bit, and the launcher could not run it.
    chmod(script.c_str(), 0755);
    test::ScopedEnv path("PATH", (folder.path().string() + ":/usr/bin:/bin").c_str());

    // A shell would expand or split at each of these signs, so the saved line would differ from
    // the URL.
    const std::string url = "https://example.com/?q=$(id);echo&x=`id`|cat";
    UrlOpener opener(UrlOpener::Mode::Launch);
    ASSERT_TRUE(opener.open(url));
    // The launched script runs on its own time; this waits at most 500 times 10 ms, five seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    opener.reap();
    std::ifstream in(record);
    std::stringstream args;
    args << in.rdbuf();
    EXPECT_EQ(args.str(), url + "\n");
}

}  // namespace
}  // namespace gs
