#include "monetization/AppStoreRate.h"

#include "services/PrefKeys.h"
#include "services/Util.h"
#include "tests/services/ServicesFixture.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace gs {
namespace {

class AppStoreRateTest : public test::ServicesFixture {
protected:
    void storeLastShow(int seconds) { store().setInt(PrefKeys::rateLastShowTime.key, seconds); }

    // Stores `now - ago` and asks, again when the clock's second ticked over in between, so
    // the boundary is checked to the second.
    bool validAfter(int ago) {
        for (;;) {
            int now = Util::GetCurrentTime();
            storeLastShow(now - ago);
            bool valid = AppStoreRate::isTimeValid();
            if (Util::GetCurrentTime() == now)
                return valid;
        }
    }
};

TEST_F(AppStoreRateTest, FreshInstallIsValidAndAPromptWaitsADay) {
    EXPECT_FALSE(store().has(PrefKeys::rateLastShowTime.key));
    EXPECT_EQ(AppStoreRate::getLastShowTime(), 0);
    EXPECT_TRUE(AppStoreRate::isTimeValid());

    int before = Util::GetCurrentTime();
    AppStoreRate::setLastShowTime();
    int after = Util::GetCurrentTime();
    EXPECT_GE(AppStoreRate::getLastShowTime(), before);
    EXPECT_LE(AppStoreRate::getLastShowTime(), after);
    EXPECT_EQ(store().getInt(PrefKeys::rateLastShowTime.key), AppStoreRate::getLastShowTime());
    EXPECT_FALSE(AppStoreRate::isTimeValid());
}

TEST_F(AppStoreRateTest, ValidFromTheWholeDayOn) {
    struct Case {
        int ago;
        bool valid;
    };
    for (Case c : std::vector<Case>{
             {0, false}, {86399, false}, {86400, true}, {86401, true}, {-60, false}}) {
        SCOPED_TRACE(c.ago);
        EXPECT_EQ(validAfter(c.ago), c.valid);
    }
}

TEST_F(AppStoreRateTest, AStoredTimeFarOffTheClockWrapsLikeA32BitDifference) {
    // Now minus the lowest int does not fit in 32 bits and wraps to a negative difference.
    storeLastShow(std::numeric_limits<int>::min());
    EXPECT_FALSE(AppStoreRate::isTimeValid());
    storeLastShow(std::numeric_limits<int>::max());
    EXPECT_FALSE(AppStoreRate::isTimeValid());
}

class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            saved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> saved;
};

TEST_F(AppStoreRateTest, MovingTheDeviceClockAcrossZonesMovesTheDay) {
    {
        TimeZone west("<-12>12");
        AppStoreRate::setLastShowTime();
        EXPECT_FALSE(AppStoreRate::isTimeValid());
    }
    // Twenty-six hours further east the local clock reads more than a day later.
    TimeZone east("<+14>-14");
    EXPECT_TRUE(AppStoreRate::isTimeValid());
}

}  // namespace
}  // namespace gs
