/*
 * Runs the nesting check over a table of texts, each with a limit and a verdict, then checks the
 * wording of its reason.
 */
#include "platform/core/JsonDepth.h"

#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

namespace gs {
namespace {

TEST(JsonDepth, CountsArraysAndObjectsButNotBracketsInStrings) {
    struct Case {
        std::string text;
        int limit;
        bool tooDeep;
    };
    // The limit is the deepest nesting still accepted: [[{}]] is three deep, so 3 passes and 2
    // fails. In the row with two backslashes the quote after them does close the string, so the
    // brackets behind it count.
    const Case cases[] = {
        {"", 0, false},
        {"1", 0, false},
        {"[]", 1, false},
        {"[]", 0, true},
        {"[[{}]]", 3, false},
        {"[[{}]]", 2, true},
        {"[{}, {}, [1], {\"a\": [2]}]", 3, false},
        {R"(["[[[[", "{{{{"])", 1, false},
        {R"(["\"[[[["])", 1, false},
        {R"(["\\", [[]]])", 2, true},
        {"]]]][[", 2, false},  // closers first buy no depth
        {test::deepJson(256), maxJsonDepth, false},
        {test::deepJson(257), maxJsonDepth, true},
        {test::deepJson(100000), maxJsonDepth, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(jsonTooDeep(c.text, c.limit), c.tooDeep);
    }
    EXPECT_EQ(jsonTooDeepReason(), "nested deeper than 256 levels");
}

}  // namespace
}  // namespace gs
