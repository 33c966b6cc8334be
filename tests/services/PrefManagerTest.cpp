/*
 * Checks what the player's settings read, store and announce. PrefManager's static calls work on
 * the fixture's key-value store, so the tests set values through one side and look at them through
 * the other, using literal key names where the stored form matters. Setters for music and sound
 * also publish on the message bus, which a small recording listener observes. The last test stops
 * the game, lets a child process write the settings and reads them back in the parent.
 */
#include "services/PrefManager.h"

#include "platform/core/Log.h"
#include "services/MessageManager.h"
#include "services/PrefKeys.h"
#include "tests/services/ServicesFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace gs {
namespace {

using Event = MessageManager::Event;

// Adds nothing to the shared fixture; the name of its own gives these tests their own suite.
class PrefManagerTest : public test::ServicesFixture {};

// Records what the settings read at the moment each event arrives.
struct SettingsFollower : Object {
    // Reads the setting back inside the handler, so the record shows whether the store already
    // held the new value when the event went out.
    void onMusic() { seen.push_back("music " + std::to_string(PrefManager::isBgMusiceEnable())); }
    void onSound() { seen.push_back("sound " + std::to_string(PrefManager::isSoundEnable())); }
    // No setter exercised here may publish this event, so "coin" must not turn up in the record.
    void onCoin() { seen.push_back("coin"); }
    std::vector<std::string> seen;
};

TEST_F(PrefManagerTest, FreshStoreReadsTheDefaultsWithoutWritingThem) {
    EXPECT_EQ(PrefManager::getCurrentLevel(), 0);
    EXPECT_EQ(PrefManager::getLocalizetion(), "");
    EXPECT_TRUE(PrefManager::isVibrateEnable());
    EXPECT_TRUE(PrefManager::isNotificationEnable());
    EXPECT_TRUE(PrefManager::isBgMusiceEnable());
    EXPECT_TRUE(PrefManager::isSoundEnable());
    EXPECT_EQ(store().getInt(PrefKeys::adsRemoved.key, PrefKeys::adsRemoved.absent), 0);
    EXPECT_EQ(store().getInt(PrefKeys::rateLastShowTime.key, PrefKeys::rateLastShowTime.absent), 0);
    EXPECT_EQ(store().getString(PrefKeys::version.key, PrefKeys::version.absent), "");
    // Has to follow the reads above: it shows that none of them wrote its default into the store.
    EXPECT_TRUE(store().entries().empty());
}

// A level's best score and stars only ever rise, and the total of stars grows by what a
// level's best stars grew, so replaying a level cannot farm stars; no other key is touched.
TEST_F(PrefManagerTest, LevelBestsOnlyRiseAndTheStarTotalCountsEachLevelsBestOnce) {
    // A value to find unchanged at the end, since recording results must not move the current
    // level.
    store().setInt(PrefKeys::currentLevel.key, 4);
    struct Step {
        int level, score, stars;
        int bestScore, bestStars, total;
    };
    // Score and stars rise independently. Level 0 goes from 1 star to 2 and adds 1 to the total,
    // level 1 adds 3 to make 5, and level 0 reaching 3 adds 1 more to make 6. The run with 5000
    // points and no stars lifts only the score, and negative results change nothing.
    const Step steps[] = {
        {0, 500, 1, 500, 1, 1},  {0, 300, 2, 500, 2, 2}, {0, 900, 2, 900, 2, 2},
        {1, 200, 3, 200, 3, 5},  {0, 100, 3, 900, 3, 6}, {0, 5000, 0, 5000, 3, 6},
        {1, -50, -1, 200, 3, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.score);
        PrefManager::recordLevelResult(s.level, s.score, s.stars);
        EXPECT_EQ(PrefManager::getLevelBestScore(s.level), s.bestScore);
        EXPECT_EQ(PrefManager::getLevelBestStars(s.level), s.bestStars);
        EXPECT_EQ(PrefManager::getStarsTotal(), s.total);
    }
    // Reads the raw keys, which end in the level number. The fallback of -1 would show up if a key
    // had a different name.
    EXPECT_EQ(store().getInt("level_best_score_0", -1), 5000);
    EXPECT_EQ(store().getInt("level_best_stars_1", -1), 3);
    EXPECT_EQ(store().getInt("stars_total", -1), 6);
    EXPECT_EQ(PrefManager::getCurrentLevel(), 4);
    EXPECT_EQ(store().entries().size(), 6u) << "the level, two bests of each level, the total";
    // A hand-edited best outside what a level can earn reads as none, with a line.
    store().setInt("level_best_stars_2", 7);
    log::Capture log;
    EXPECT_EQ(PrefManager::getLevelBestStars(2), 0);
    EXPECT_TRUE(log.contains("level_best_stars_2"));
}

TEST_F(PrefManagerTest, StoredLevelOutsideItsRangeReadsAsTheFirstLevelWithALine) {
    struct Case {
        int stored, read;
        bool logged;
    };
    // Both ends of the range are tried with their neighbours: 999999 is kept, while 1000000 and -1
    // read as 0. The extremes of int follow the same rule.
    const Case cases[] = {{0, 0, false},      {999999, 999999, false},
                          {1000000, 0, true}, {std::numeric_limits<int>::max(), 0, true},
                          {-1, 0, true},      {std::numeric_limits<int>::min(), 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store().setInt(PrefKeys::currentLevel.key, c.stored);
        // A new capture for each case, so the count below covers this one read.
        log::Capture capture;
        EXPECT_EQ(PrefManager::getCurrentLevel(), c.read);
        EXPECT_EQ(capture.count("setting \"current_level\" holds " + std::to_string(c.stored) +
                                ", outside 0..999999; using 0"),
                  c.logged ? 1u : 0u);
        // Reading falls back without repairing, so the odd value stays until something sets the
        // level again.
        EXPECT_EQ(store().getInt(PrefKeys::currentLevel.key), c.stored) << "the store keeps it";
    }
}

TEST_F(PrefManagerTest, SettersStoreUnderTheTableKeysWithFlagsAsOneAndZero) {
    PrefManager::setCurrentLevel(7);
    PrefManager::setLocalization("Chinese");
    PrefManager::setVibrateEnable(false);
    PrefManager::setNotificationEnable(true);
    PrefManager::setBgMusiceEnable(false);
    PrefManager::setSoundEnable(false);
    std::map<std::string, KeyValueStore::Value> expected{
        {"current_level", 7},  {"Localization_lan", std::string("Chinese")},
        {"VibrateEnable", 0},  {"NotificationEnable", 1},
        {"BgMusiceEnable", 0}, {"SoundEnable", 0}};
    // Comparing the whole map also shows that the six setters leave no other key behind.
    EXPECT_EQ(store().entries(), expected);

    // Turns each flag the other way, so both the 1 and the 0 have been seen for all four.
    PrefManager::setVibrateEnable(true);
    PrefManager::setNotificationEnable(false);
    PrefManager::setBgMusiceEnable(true);
    PrefManager::setSoundEnable(true);
    EXPECT_EQ(store().getInt("VibrateEnable", -1), 1);
    EXPECT_EQ(store().getInt("NotificationEnable", -1), 0);
    EXPECT_EQ(store().getInt("BgMusiceEnable", -1), 1);
    EXPECT_EQ(store().getInt("SoundEnable", -1), 1);
    EXPECT_TRUE(PrefManager::isVibrateEnable());
    EXPECT_FALSE(PrefManager::isNotificationEnable());
    // The level and the language must come through the flag changes untouched.
    EXPECT_EQ(PrefManager::getCurrentLevel(), 7);
    EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
}

TEST_F(PrefManagerTest, SoundIsOnUnlessZeroTheOtherFlagsOnlyWhenOne) {
    struct Case {
        int stored;
        bool sound;
        bool others;
    };
    // The values 2 and -1 separate the two rules: sound is on for anything but 0, while the other
    // three flags need exactly 1.
    for (Case c : {Case{1, true, true}, Case{0, false, false}, Case{2, true, false},
                   Case{-1, true, false}}) {
        SCOPED_TRACE(c.stored);
        for (auto key : {"SoundEnable", "BgMusiceEnable", "VibrateEnable", "NotificationEnable"})
            store().setInt(key, c.stored);
        EXPECT_EQ(PrefManager::isSoundEnable(), c.sound);
        EXPECT_EQ(PrefManager::isBgMusiceEnable(), c.others);
        EXPECT_EQ(PrefManager::isVibrateEnable(), c.others);
        EXPECT_EQ(PrefManager::isNotificationEnable(), c.others);
    }
    // A flag stored as text is no flag at all: it reads as absent.
    store().setString("SoundEnable", "0");
    store().setString("BgMusiceEnable", "1");
    // Read as a number, the text "0" would switch the sound off; it stays on because an absent
    // flag means on.
    EXPECT_TRUE(PrefManager::isSoundEnable());
    EXPECT_TRUE(PrefManager::isBgMusiceEnable());
}

TEST_F(PrefManagerTest, ListenersReadTheNewValueAndEveryCallPublishesAgain) {
    SettingsFollower follower;
    MessageManager& bus = MessageManager::instance();
    bus.Subscribe(Event::MUSIC_STATUS_CHANGE, {follower, &SettingsFollower::onMusic});
    bus.Subscribe(Event::SOUND_STATUS_CHANGE, {follower, &SettingsFollower::onSound});
    bus.Subscribe(Event::COIN_UPDATE, {follower, &SettingsFollower::onCoin});

    // The repeated call changes nothing in the store but must still announce itself, hence "music
    // 0" twice in the record.
    PrefManager::setBgMusiceEnable(false);
    PrefManager::setBgMusiceEnable(false);
    PrefManager::setSoundEnable(false);
    PrefManager::setSoundEnable(false);
    PrefManager::setSoundEnable(true);
    PrefManager::setBgMusiceEnable(true);
    // From here to the end of the setters none of the three events may follow, so the record stops
    // at "music 1".
    PrefManager::setCurrentLevel(3);
    PrefManager::setLocalization("English");
    PrefManager::setVibrateEnable(false);
    PrefManager::setNotificationEnable(false);
    EXPECT_EQ(follower.seen, (std::vector<std::string>{"music 0", "music 0", "sound 0", "sound 0",
                                                       "sound 1", "music 1"}));

    // The follower is a local object, so its handlers leave the bus before it goes out of scope.
    // Object and method together name the one to remove.
    bus.Unsubscribe(Event::MUSIC_STATUS_CHANGE, {follower, &SettingsFollower::onMusic});
    bus.Unsubscribe(Event::SOUND_STATUS_CHANGE, {follower, &SettingsFollower::onSound});
    bus.Unsubscribe(Event::COIN_UPDATE, {follower, &SettingsFollower::onCoin});
}

// What one run of the game wrote is what the next run reads: a child process writes through
// its own device, and the parent, on a device opened afterwards, reads it back.
TEST_F(PrefManagerTest, ValuesWrittenByOneProcessAreReadByTheNext) {
    ASSERT_EQ(PrefManager::getCurrentLevel(), 0);
    // No store connection may cross the fork: SQLite's locks belong to the process.
    stopGame();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child opens a store of its own; the parent's was closed before the fork.
        restartGame();
        PrefManager::setCurrentLevel(12);
        PrefManager::setLocalization("Chinese");
        PrefManager::setVibrateEnable(false);
        PrefManager::setNotificationEnable(false);
        PrefManager::setBgMusiceEnable(false);
        PrefManager::setSoundEnable(false);
        // A failed expectation in the child would not reach the parent's results, so the outcome
        // is gathered here and sent back as the exit code.
        bool wrote = store().persistent() && store().entries().size() == 6;
        // The store is closed by hand because _exit runs no destructors. It also skips the exit
        // handlers inherited from the parent, which are not the child's to run.
        stopGame();
        _exit(wrote ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure that the child has finished writing before the parent opens the store
    // again.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    restartGame();
    EXPECT_EQ(PrefManager::getCurrentLevel(), 12);
    EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
    EXPECT_FALSE(PrefManager::isVibrateEnable());
    EXPECT_FALSE(PrefManager::isNotificationEnable());
    EXPECT_FALSE(PrefManager::isBgMusiceEnable());
    EXPECT_FALSE(PrefManager::isSoundEnable());

    // Overwrites a value that came from the other process; the change has to outlast a restart as
    // well.
    PrefManager::setSoundEnable(true);
    restartGame();
    EXPECT_TRUE(PrefManager::isSoundEnable());
}

}  // namespace
}  // namespace gs
