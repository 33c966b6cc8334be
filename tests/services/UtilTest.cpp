/*
 * Checks the static helpers of Util against tables of inputs and exact results: angle wrapping,
 * short number texts, rounding, plane rotation and clock readings. Most tests loop over a local
 * table, with a trace per row so that a failure names the input that caused it. The arithmetic
 * tests keep no state between rows. The clock tests share a fixture because they change the time
 * zone of the whole process, which has to be put back afterwards.
 */
#include "services/Util.h"

#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace gs {
namespace {

// Only values above 180 change, and 360 is taken off just once: 190 becomes -170 and 540 becomes
// 180, but 720 still comes back as 360. Nothing is added at the lower end, so -190 stays -190.
TEST(UtilCheckAngle, RemovesOneWrapOnly) {
    struct Case {
        float in, out;
    };
    for (Case c : {Case{190, -170},
                   {350, -10},
                   {360, 0},
                   {180, 180},
                   {180.5f, -179.5f},
                   {0, 0},
                   {-30, -30},
                   {540, 180},
                   {720, 360},
                   {-190, -190},
                   {-200, -200}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Util::CheckAngle(c.in), c.out);
    }
}

// The detour through value - 180 is taken in single precision, so small angles come back
// slightly off; a double detour would return 0.1f untouched.
TEST(UtilCheckAngle, DetourRoundsInSinglePrecision) {
    // Near 180 a float moves in steps of 1/65536, so 0.1 - 180 lands on that grid. Adding 180 back
    // gives 6554/65536, about 0.100006, which is the hexadecimal literal.
    EXPECT_EQ(Util::CheckAngle(0.1f), 0x1.99ap-4f);
    EXPECT_NEAR(Util::CheckAngle(0.1f), 0.1f, 1e-5f);
}

// Shortening starts at 10000, and further digits are cut, not rounded: 999999 gives 999.9K and
// never reaches 1000.0K. Negative numbers are written in full whatever their size.
TEST(UtilFormatValue, CutsTheTenthsDigit) {
    struct Case {
        int in;
        const char* out;
    };
    for (Case c : {Case{0, "0"},
                   {9999, "9999"},
                   {10000, "10.0K"},
                   {12345, "12.3K"},
                   {999999, "999.9K"},
                   {1000000, "1.0M"},
                   {1999999, "1.9M"},
                   {2147483647, "2147.4M"},
                   {-50000, "-50000"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Util::formatValue(c.in), c.out);
    }
}

// Blanks around the number and one leading plus are accepted. The text has to parse as a whole, so
// "12a" does not count as 12, and 2147483648 fails because it is one past the largest 32-bit
// integer.
TEST(UtilFormatValue, TextMustBeA32BitInteger) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"12345", "12.3K"},
                   {" 42 ", "42"},
                   {"+10000", "10.0K"},
                   {"-50000", "-50000"},
                   {"", ""},
                   {"abc", ""},
                   {"12a", ""},
                   {"1.5", ""},
                   {"+-5", ""},
                   {"2147483648", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Util::formatValue(std::string(c.in)), c.out);
    }
}

// Truncation goes towards zero, so negatives do not mirror positives: -1.7 + 0.5 is -1.2, which
// gives -1, and -2.5 gives -2 while 2.5 gives 3.
TEST(UtilRounding, RoundToIntAddsAHalfAndTruncates) {
    struct Case {
        float in;
        int out;
    };
    // 0.49999997f + 0.5f is 1 in single precision.
    for (Case c :
         {Case{2.5f, 3}, {2.4f, 2}, {-2.5f, -2}, {-1.7f, -1}, {-0.4f, 0}, {0.49999997f, 1}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Util::RoundToInt(c.in), c.out);
    }
}

TEST(UtilRounding, Keep2PointRoundsTheSecondDecimal) {
    struct Case {
        float in, out;
    };
    // 2.675f is just below 2.675, but 2.675f * 100 rounds to 267.5 in single precision.
    for (Case c : {Case{3.14159f, 3.14f}, {2.675f, 2.68f}, {2.004f, 2.0f}, {-1.234f, -1.22f}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Util::keep2Point(c.in), c.out);
    }
}

// The tolerance on x and y allows for the sine and cosine of 90 degrees not being exact in
// floating point. The z part has to be exactly 0, even for a rotation by 0 degrees.
TEST(UtilGeometry, RotateVectorTurnsCounterClockwiseAndDropsZ) {
    struct Case {
        Vec3 in;
        float angle;
        Vec3 out;
    };
    for (Case c : {Case{{1, 0, 5}, 90, {0, 1, 0}},
                   {{0, 2, -3}, 90, {-2, 0, 0}},
                   {{1, 0, 0}, -90, {0, -1, 0}},
                   {{3, 4, 1}, 0, {3, 4, 0}}}) {
        Vec3 r = Util::rotateVector(c.in, c.angle);
        EXPECT_TRUE(nearlyEqual(r, c.out, 1e-6f)) << r.x << ", " << r.y << ", " << r.z;
        EXPECT_EQ(r.z, 0.0f);
    }
}

// Only the directions of the two vectors count: turning {2, 0, 0} to {0, 3, 0} adds 90 to a roll
// of 30. A turn of -90 from 0 reads back as 270, and a zero vector has no direction, so the roll
// stays at 45.
TEST(UtilGeometry, RotateObjAddsTheSignedAngleToTheLocalRoll) {
    struct Case {
        const char* name;
        Vec3 start, from, to, end;
    };
    for (Case c : {Case{"x to y", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 90}},
                   {"y to x", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 270}},
                   {"opposite turns negative", {0, 0, 90}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 270}},
                   {"pitch and yaw stay", {10, 20, 30}, {2, 0, 0}, {0, 3, 0}, {10, 20, 120}},
                   {"zero vector", {0, 0, 45}, {0, 0, 0}, {0, 1, 0}, {0, 0, 45}}}) {
        SCOPED_TRACE(c.name);
        GameObject obj("turned");
        obj.transform().setLocalEulerAngles(c.start);
        Util::rotateObj(obj, c.from, c.to);
        Vec3 e = obj.transform().localEulerAngles();
        EXPECT_TRUE(nearlyEqual(e, c.end, 1e-3f)) << e.x << ", " << e.y << ", " << e.z;
    }
}

class UtilClock : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string because later changes to the environment may
        // invalidate the pointer. An empty optional means that TZ was not set at all, so it must
        // be unset again.
        if (const char* tz = std::getenv("TZ"))
            saved = tz;
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own zone data, so it has to read TZ again after each change.
        tzset();
    }
    static void useZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

    std::optional<std::string> saved;
};

// POSIX zone strings count hours west of Greenwich as positive. "-5:30" therefore lies east and
// gives 5 * 3600 + 30 * 60 = 19800, while "EST5" gives -18000.
TEST_F(UtilClock, LocalAndUtcDifferByTheZoneOffset) {
    struct Case {
        const char* tz;
        int offset;
    };
    for (Case c : {Case{"UTC0", 0}, {"<+0530>-5:30", 19800}, {"EST5", -18000}}) {
        SCOPED_TRACE(c.tz);
        useZone(c.tz);
        // Retry if the two readings fall on either side of a second boundary.
        for (int attempt = 0; attempt < 5; ++attempt) {
            int64_t utc = Util::GetCurrentTimeUtc();
            int64_t local = Util::GetCurrentTime();
            if (Util::GetCurrentTimeUtc() != utc)
                continue;
            EXPECT_EQ(local - utc, c.offset);
            EXPECT_LE(std::abs(utc - static_cast<int64_t>(std::time(nullptr))), 1);
            break;
        }
    }
}

// The order of the readings matters: the milliseconds come first, so every later reading must be
// equal or slightly ahead. One unit of slack covers a second or a midnight that passes in between.
TEST_F(UtilClock, LocalReadingsAgreeAcrossUnits) {
    useZone("<+0530>-5:30");
    int64_t mills = Util::GetCurrentTimeInMills();
    double seconds = Util::GetCurrentTimeInDouble();
    int64_t whole = Util::GetCurrentTime();
    int days = Util::GetCurrentTimeInDays();
    EXPECT_GE(seconds, mills / 1000.0);
    EXPECT_LT(seconds - mills / 1000.0, 1.0);
    EXPECT_GE(whole, mills / 1000);
    EXPECT_LE(whole - mills / 1000, 1);
    EXPECT_LE(days - mills / 1000 / 86400, 1);
    EXPECT_GE(days, mills / 1000 / 86400);
}

TEST_F(UtilClock, LocalSecondsPass2038WithoutWrapping) {
    using namespace std::chrono;
    struct Case {
        const char* tz;
        system_clock::time_point at;
        int64_t seconds;
    };
    // The first instant is 2^31 seconds after the epoch, one more than a signed 32-bit count can
    // hold. The last row adds the zone offset to a date beyond that limit.
    const Case cases[] = {
        {"UTC0", sys_days{2038y / January / 19} + 3h + 14min + 8s, 2147483648},
        {"UTC0", sys_days{2100y / January / 1}, 4102444800},
        {"<+0530>-5:30", sys_days{2040y / January / 1}, 2208988800 + 19800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        useZone(c.tz);
        EXPECT_EQ(Util::localSecondsAt(c.at), c.seconds);
    }
}

}  // namespace
}  // namespace gs
