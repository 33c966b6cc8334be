/*
 * Checks the text format for scripted input: whole scripts go through InputScript::parse, single
 * events through parseInputEvent and formatInputEvent. A script becomes a list of events sorted by
 * time, or an error with a line number and a message. Writing an event out must give back the very
 * words it was read from.
 */
#include "platform/app/InputScript.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace gs;

TEST(InputScript, ParsesEveryVerbCommentsAndBlankLinesInTimeOrder) {
    InputScriptError err;
    auto s = InputScript::parse(
        "# a run\n"
        "0.5 down 100 200\n"
        "\n"
        "0.6 drag 120.5 210   # steering\n"
        "0.7 up 120 210\n"
        "0.2 click Canvas/Start\n"
        "1 back\n"
        "2 pause\n"
        "3 resume\n"
        "4 focus 0\n",
        err);
    ASSERT_TRUE(s) << err.line << ": " << err.message;
    // Ten lines give eight events, as the comment line and the empty line count for nothing. The
    // click at 0.2 is written after the touch lines but comes first in the result.
    ASSERT_EQ(s->events.size(), 8u);
    using V = InputScriptEvent::Verb;
    EXPECT_EQ(s->events[0].verb, V::Click);
    EXPECT_EQ(s->events[0].path, "Canvas/Start");
    EXPECT_EQ(s->events[1].verb, V::Down);
    EXPECT_FLOAT_EQ(s->events[2].x, 120.5f);
    EXPECT_EQ(s->events[7].verb, V::Focus);
    EXPECT_FALSE(s->events[7].focused);
}

TEST(InputScript, RejectsAMalformedLineWithItsNumber) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"0 down 1\n", 1},
        {"0 back\nx down 1 2\n", 2},
        {"0 back\n\n1 jump\n", 3},
        {"-1 back\n", 1},
        {"0 focus 2\n", 1},
        {"0 click\n", 1},
        {"0 down 1 2 3\n", 1},
        {"0 pause now\n", 1},
        {"0\n", 1},
        {"nan back\n", 1},
        {"0 back\n0 drag 1e39 0\n", 2},
        {"0 up 0 -4e38\n", 1},
        {"0 screen 0 720\n", 1},
        {"0 screen 12.5 720\n", 1},
    };
    for (const Case& c : cases) {
        // A new error for each case, so a line number left from the previous one cannot pass for
        // this one's.
        InputScriptError err;
        EXPECT_FALSE(InputScript::parse(c.text, err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_FALSE(err.message.empty());
    }
}

TEST(InputScript, AcceptsAByteOrderMarkAndShowsBinaryInErrorsAsEscapes) {
    InputScriptError err;
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // unsplit, the 0 of "0.5" would become part of \xbf.
    auto s = InputScript::parse(
        "\xef\xbb\xbf"
        "0.5 back\n1 down 2 3\n",
        err);
    ASSERT_TRUE(s) << err.message;
    ASSERT_EQ(s->events.size(), 2u);
    EXPECT_EQ(s->events[0].verb, InputScriptEvent::Verb::Back);

    struct Case {
        std::string text, message;
    };
    // Control bytes and bytes that are not valid UTF-8 appear as \x escapes, while readable UTF-8
    // stays as it is. A word of 100 letters is cut to 40 plus "...". Only one leading mark is
    // skipped, so a second one ends up in the time and makes it invalid.
    const Case cases[] = {
        {std::string("0 j\x1b[2J\xff\n"), "unknown verb 'j\\x1b[2J\\xff'"},
        {std::string("\x01\x02 back\n", 8), "bad time '\\x01\\x02'"},
        {"0 \xe4\xb8\xad\n", "unknown verb '\xe4\xb8\xad'"},
        {"0 " + std::string(100, 'x') + "\n", "unknown verb '" + std::string(40, 'x') + "...'"},
        {"\xef\xbb\xbf\xef\xbb\xbf"
         "0 back\n",
         "bad time '\xef\xbb\xbf"
         "0'"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(InputScript::parse(c.text, err));
        EXPECT_EQ(err.message, c.message);
    }
}

TEST(InputScript, EveryEventReadsBackFromItsOwnWordsExactly) {
    // The numbers are chosen to expose rounding: 719.99994 printed with six digits would become
    // 720, and 0.1 printed with nine digits would become 0.100000001. The lines carry no time,
    // because these functions handle only the words after it.
    const char* lines[] = {"down 0.1 719.99994",
                           "drag -3 1e-07",
                           "up 1280 720",
                           "back",
                           "click DialogPause/Panel/Resume",
                           "pause",
                           "resume",
                           "focus 0",
                           "focus 1",
                           "screen 720 1280"};
    for (const char* line : lines) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        std::string error;
        const auto e = parseInputEvent(words, error);
        ASSERT_TRUE(e) << line << ": " << error;
        EXPECT_EQ(formatInputEvent(*e), line);
    }
}
