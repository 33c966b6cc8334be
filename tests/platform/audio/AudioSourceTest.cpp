/*
 * Drives audio sources by hand-fed time and checks their state, position and trace events. One
 * source stands for sound effects and the other for looping music; both play through the audio
 * system of the fixture's engine. Nothing advances by itself: each audio().update(seconds) moves
 * playback on, so positions can be worked out exactly. The recorded events show which calls had an
 * effect, since calls with nothing to act on must leave no event.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/GameObject.h"
#include "tests/platform/audio/AudioFixture.h"

namespace gs {
namespace {

using nlohmann::json;

class AudioSourceTest : public test::AudioFixture {
protected:
    // The base goes first because it writes the sound files and starts the engine that loadClip
    // needs. Clearing the events last lets each test compare the whole list with its own actions.
    void SetUp() override {
        AudioFixture::SetUp();
        effects = std::make_unique<AudioSource>();
        music = std::make_unique<AudioSource>();
        music->setMusic(true);
        music->setLoop(true);
        music->setClip(audio().loadClip("Audio/bg_normal"));
        events.clear();
    }
    // The sources are released while their engine still runs; the base then takes the engine down.
    void TearDown() override {
        effects.reset();
        music.reset();
        AudioFixture::TearDown();
    }

    std::unique_ptr<AudioSource> effects;
    std::unique_ptr<AudioSource> music;
};

TEST_F(AudioSourceTest, OneShotPlaysToItsEndWithoutTouchingTheSourceClip) {
    auto shot = audio().loadClip("Audio/playerShoot");
    effects->playOneShot(shot);
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_FALSE(effects->clip());
    // The shot lasts 0.25 s: at 0.2 s it still sounds, and at 0.3 s it is over.
    audio().update(0.2);
    EXPECT_TRUE(effects->isPlaying());
    audio().update(0.1);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(events, (std::vector<json>{{{"ev", "sound"}, {"clip", "Audio/playerShoot"}}}));
}

TEST_F(AudioSourceTest, OneShotsOverlapOnTheSharedChannels) {
    auto shot = audio().loadClip("Audio/playerShoot");
    // The other source plays first and so holds the oldest one-shot. The loop then starts as many
    // shots as there are channels, one more than fit, and the small updates give each start a
    // different age.
    auto other = std::make_unique<AudioSource>();
    other->playOneShot(audio().loadClip("Audio/button"));
    for (int i = 0; i < AudioSystem::oneShotChannels; ++i) {
        effects->playOneShot(shot);
        audio().update(0.001);
    }
    // The set is full: the oldest one-shot (the other source's) gave way to the newest.
    EXPECT_EQ(audio().oneShotsPlaying(), AudioSystem::oneShotChannels);
    EXPECT_FALSE(other->isPlaying());

    effects->stop();
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(audio().oneShotsPlaying(), 0);
}

TEST_F(AudioSourceTest, PauseThenContinueResumesAtTheSamePosition) {
    music->play();
    audio().update(0.5);
    EXPECT_NEAR(music->time(), 0.5, 1e-9);
    music->pause();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->isPaused());
    // Time passes while the music is paused; the position must stay at 0.5 and go on from there to
    // 0.75.
    audio().update(1.0);
    EXPECT_NEAR(music->time(), 0.5, 1e-9);
    music->unPause();
    EXPECT_TRUE(music->isPlaying());
    audio().update(0.25);
    EXPECT_NEAR(music->time(), 0.75, 1e-9);
    EXPECT_EQ(events, (std::vector<json>{
                          {{"ev", "music"}, {"op", "play"}, {"clip", "Audio/bg_normal"}},
                          {{"ev", "music"}, {"op", "pause"}, {"clip", "Audio/bg_normal"}},
                          {{"ev", "music"}, {"op", "resume"}, {"clip", "Audio/bg_normal"}},
                      }));
}

TEST_F(AudioSourceTest, StopThenContinueDoesNotStart) {
    music->play();
    audio().update(0.5);
    music->stop();
    // Stop drops the position and leaves nothing paused, so continuing has no effect and adds no
    // event.
    music->unPause();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->time(), 0.0);
    audio().update(0.5);
    EXPECT_FALSE(music->isPlaying());

    music->play();  // starts again from the beginning
    audio().update(0.1);
    EXPECT_NEAR(music->time(), 0.1, 1e-9);
    std::vector<std::string> ops;
    for (const auto& e : events)
        ops.push_back(e["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "stop", "play"}));
}

TEST_F(AudioSourceTest, StopPauseAndContinueWithNothingToActOnAreSilent) {
    music->stop();
    music->pause();
    music->unPause();
    EXPECT_FALSE(music->isPlaying());
    music->play();
    music->unPause();  // not paused: nothing to resume
    music->pause();
    music->pause();
    // Only the play and the first pause count; the second pause finds the music already paused.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(AudioSourceTest, LoopedClipWrapsAndAPlainOneEnds) {
    music->play();
    // The music is 2 s long, so 4.5 s is two full rounds plus 0.5 s.
    audio().update(4.5);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 0.5, 1e-9);

    effects->setClip(audio().loadClip("Audio/button"));
    effects->play();
    EXPECT_EQ(events.back(), (json{{"ev", "sound"}, {"clip", "Audio/button"}}));
    // The button lasts 0.5 s: it plays at 0.4 s and has ended by 0.6 s, with its position back at
    // zero.
    audio().update(0.4);
    EXPECT_TRUE(effects->isPlaying());
    audio().update(0.2);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(effects->time(), 0.0);
}

TEST_F(AudioSourceTest, PitchScalesTheSpeedFromTheNextStart) {
    music->setPitch(2.0f);
    music->play();
    audio().update(0.25);
    EXPECT_NEAR(music->time(), 0.5, 1e-6);
    // The new pitch does not touch the playback under way: the next 0.25 s still counts double and
    // brings the position from 0.5 to 1.0. Only the play() after it runs at normal speed and
    // reaches 0.25.
    music->setPitch(1.0f);
    audio().update(0.25);
    EXPECT_NEAR(music->time(), 1.0, 1e-6);
    music->play();
    audio().update(0.25);
    EXPECT_NEAR(music->time(), 0.25, 1e-6);

    // Values beyond either end are clamped to the limits and not rejected.
    music->setPitch(-4.0f);
    EXPECT_EQ(music->pitch(), AudioSource::minPitch);
    music->setPitch(100.0f);
    EXPECT_EQ(music->pitch(), AudioSource::maxPitch);
}

TEST_F(AudioSourceTest, PauseHoldsTheSourcesOneShotsToo) {
    effects->playOneShot(audio().loadClip("Audio/button"));
    effects->pause();
    EXPECT_FALSE(effects->isPlaying());
    // This wait is longer than the whole 0.5 s clip, so the one-shot could not resume below if
    // pausing had let it run on.
    audio().update(1.0);
    effects->unPause();
    EXPECT_TRUE(effects->isPlaying());
    audio().update(0.6);
    EXPECT_FALSE(effects->isPlaying());
}

TEST_F(AudioSourceTest, CopyTakesTheSettingsButNotThePlayback) {
    music->setPitch(1.5f);
    music->play();
    // Copied while the original plays, so both halves show: the copy is silent and the original
    // goes on undisturbed.
    AudioSource copy(*music);
    EXPECT_EQ(copy.clip(), music->clip());
    EXPECT_TRUE(copy.loop());
    EXPECT_TRUE(copy.isMusic());
    EXPECT_EQ(copy.pitch(), 1.5f);
    EXPECT_FALSE(copy.isPlaying());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioSourceTest, SourcesOnAnObjectPlayAndGoWithIt) {
    auto object = std::make_unique<GameObject>("SoundManager");
    auto* fx = object->addComponent<AudioSource>();
    auto* bg = object->addComponent<AudioSource>();
    bg->setMusic(true);
    bg->setClip(audio().loadClip("Audio/bg_normal"));
    bg->play();
    fx->playOneShot(audio().loadClip("Audio/button"));
    EXPECT_EQ(object->getComponents<AudioSource>().size(), 2u);
    EXPECT_EQ(audio().oneShotsPlaying(), 1);

    // clone() follows the same rule as the copy constructor: the clip comes along, the playback
    // does not.
    auto copy = bg->clone();
    EXPECT_EQ(static_cast<AudioSource&>(*copy).clip(), bg->clip());
    EXPECT_FALSE(static_cast<AudioSource&>(*copy).isPlaying());

    // Destroying the object destroys its sources, which must take their one-shots and music off
    // the audio system.
    object.reset();
    EXPECT_EQ(audio().oneShotsPlaying(), 0);
    audio().update(0.1);  // nothing left behind that points at the removed sources
}

TEST_F(AudioSourceTest, PlayWithoutAClipPlaysNothing) {
    effects->play();
    EXPECT_FALSE(effects->isPlaying());
    // A null clip is accepted and ignored, with no trace event.
    effects->playOneShot(nullptr);
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace gs
