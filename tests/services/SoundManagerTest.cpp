/*
 * Exercises the single SoundManager inside a running headless game and judges it by the state of
 * its two audio sources, by the traced "music" and "sound" events and by log lines.
 * SoundManager::Instance() builds the manager on first use, so whatever should shape its creation,
 * such as stored settings, the resource root or a manager placed in the scene, has to be in place
 * before that call. PrefManager setters then switch music and effects on the living manager.
 * Playback time is moved by hand with audio().update(seconds), which keeps the expected positions
 * exact.
 */
#include "platform/core/Context.h"
#include "services/SoundManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/ComponentRegistry.h"
#include "services/PrefManager.h"
#include "services/ServicesComponents.h"
#include "tests/services/ServicesFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace gs {
namespace {

namespace fs = std::filesystem;
using Sound = SoundManager::Sound;

class SoundManagerTest : public test::ServicesFixture {
protected:
    AudioSystem& audio() { return service<AudioSystem>(); }
    // Asks for the manager anew on each call, so it follows a game restart; it also creates the
    // manager if there is none yet.
    AudioSource& music() { return *SoundManager::Instance().bgAudioSource(); }
    // Covers the whole test so far, because events are cleared only in SetUp: a later check lists
    // the earlier operations again.
    std::vector<std::string> musicOps() const {
        std::vector<std::string> ops;
        for (const auto& e : eventsOf("music"))
            ops.push_back(e["op"].get<std::string>());
        return ops;
    }
    // Keeps play order and repeats: a clip started twice is listed twice.
    std::vector<std::string> soundClips() const {
        std::vector<std::string> clips;
        for (const auto& e : eventsOf("sound"))
            clips.push_back(e["clip"].get<std::string>());
        return clips;
    }
};

TEST_F(SoundManagerTest, FirstUseBuildsOneKeptManagerWithEverySoundLoaded) {
    SoundManager& manager = SoundManager::Instance();
    EXPECT_EQ(&SoundManager::Instance(), &manager);

    GameObject& holder = manager.gameObject();
    EXPECT_EQ(holder.name(), "SoundManager");
    EXPECT_TRUE(holder.isKeptAcrossScenes());
    EXPECT_EQ(holder.scene(), &engine->world().keptScene());
    // Order matters here: the first source on the object carries the effects, the second the
    // music.
    std::vector<AudioSource*> sources = holder.getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(manager.audioSource(), sources[0]);
    EXPECT_EQ(manager.bgAudioSource(), sources[1]);
    EXPECT_FALSE(sources[0]->isMusic());
    EXPECT_TRUE(sources[1]->isMusic());

    ASSERT_TRUE(manager.getBgClip());
    EXPECT_EQ(manager.getBgClip()->path(), "Audio/bg_normal");
    // The count is written out, so a change in the number of cached sounds has to be made here and
    // in the missing-clip test.
    ASSERT_EQ(manager.soundCache().size(), 8u);
    for (Sound s : SoundManager::allSounds) {
        SCOPED_TRACE(SoundManager::pathOf(s));
        const auto& clip = manager.soundCache().at(s);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->path(), "Audio/" + std::string(SoundManager::nameOf(s)));
        EXPECT_GT(clip->length(), 0.0);
    }
    EXPECT_EQ(SoundManager::pathOf(Sound::targetOilExplod), "Audio/targetOilExplod");

    // The music goes on through a scene change; the manager is the same one.
    manager.playBg();
    engine->world().requestSceneLoad("Next", {});
    engine->frame(1.0 / 60);
    EXPECT_EQ(&SoundManager::Instance(), &manager);
    EXPECT_TRUE(music().isPlaying());
    // One "play" and no "stop" shows that the track ran on through the change instead of being
    // started again.
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play"}));
}

TEST_F(SoundManagerTest, GeneratedClipsFitAPhoneBuild) {
    SoundManager& manager = SoundManager::Instance();
    for (Sound s : SoundManager::allSounds) {
        SCOPED_TRACE(SoundManager::pathOf(s));
        auto file = Resources::filePath(SoundManager::pathOf(s), {"wav", "ogg"});
        ASSERT_TRUE(file);
        // The limit is 102,400 bytes for each effect file, and the size must stay strictly below
        // it.
        EXPECT_LT(fs::file_size(*file), 100u * 1024);
        EXPECT_LT(manager.soundCache().at(s)->length(), 2.5);
    }
    // The music is compressed: it is most of what a phone would otherwise download for sound.
    auto music = Resources::filePath(SoundManager::musicPath, {"wav", "ogg"});
    ASSERT_TRUE(music);
    EXPECT_EQ(music->extension(), ".ogg");
    EXPECT_LT(fs::file_size(*music), 256u * 1024);
    EXPECT_GT(manager.getBgClip()->length(), 8.0);
}

TEST_F(SoundManagerTest, MissingClipsAreHeardAsNothingAndLoggedOncePerPath) {
    test::TempFolder resources;
    fs::create_directories(resources.path() / "Audio");
    // The copy reads from the current root, so it has to come before setRoot points at the
    // temporary folder. Of all the clips, only the button sound will then be found.
    fs::copy_file(Resources::root() / "Audio/button.wav", resources.path() / "Audio/button.wav");
    Resources::setRoot(resources.path());
    // Capturing starts before the manager exists, since the "not found" lines are written while it
    // is being created.
    log::Capture log;

    SoundManager& manager = SoundManager::Instance();
    EXPECT_FALSE(manager.getBgClip());
    // A missing clip still takes its place in the cache, as an empty entry, so at() below finds it
    // rather than throwing.
    EXPECT_EQ(manager.soundCache().size(), 8u);
    for (Sound s : SoundManager::allSounds) {
        if (s == Sound::button)
            continue;
        EXPECT_FALSE(manager.soundCache().at(s));
        EXPECT_EQ(log.count("Audio clip " + SoundManager::pathOf(s) + " not found"), 1u);
    }
    EXPECT_EQ(log.count("Audio clip Audio/bg_normal not found"), 1u);
    size_t linesAfterCreation = log.lines().size();

    // Every sound is asked for, yet only the button has a clip, so a single "sound" event is
    // expected further down.
    for (Sound s : SoundManager::allSounds)
        manager.playSound(s);
    manager.playSound(nullptr);
    manager.playBg();
    manager.pauseBg();
    manager.resumeBg();
    manager.stopBg();
    manager.playBg();
    manager.stopCurrentSound();
    // Switching off and on would start the track if there were one; without a clip it must stay
    // quiet and log nothing new.
    PrefManager::setBgMusiceEnable(false);
    PrefManager::setBgMusiceEnable(true);
    engine->frame(1.0 / 60);

    EXPECT_EQ(soundClips(), (std::vector<std::string>{"Audio/button"}));
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(log.lines().size(), linesAfterCreation);
}

TEST_F(SoundManagerTest, MusicToggleStopsAndStartsTheTrackInsideTheSetter) {
    SoundManager& manager = SoundManager::Instance();
    manager.playBg();
    ASSERT_TRUE(music().isPlaying());

    // No frame is stepped between the setter and the checks, so the manager has to react within
    // the call itself.
    PrefManager::setBgMusiceEnable(false);
    EXPECT_FALSE(manager.isMusicOn());
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play", "stop"}));
    // A request made while music is off is dropped without a trace event: the next list of
    // operations has nothing between "stop" and the final "play".
    manager.playBg();
    EXPECT_FALSE(music().isPlaying());

    // Nobody asks for the music here: switching it on is enough.
    PrefManager::setBgMusiceEnable(true);
    EXPECT_TRUE(manager.isMusicOn());
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(music().time(), 0.0);
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play", "stop", "play"}));
}

TEST_F(SoundManagerTest, SettingsStoredOffKeepTheNewManagerSilent) {
    // Written straight to the store before the first Instance(), so the manager meets these values
    // when it is created. The keys must match the stored spelling, "BgMusiceEnable" included.
    store().setInt("BgMusiceEnable", 0);
    store().setInt("SoundEnable", 0);
    SoundManager& manager = SoundManager::Instance();
    EXPECT_FALSE(manager.isMusicOn());
    EXPECT_FALSE(manager.isSoundOn());
    manager.playBg();
    manager.playSound(Sound::enemyExplod);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_EQ(audio().oneShotsPlaying(), 0);
    EXPECT_TRUE(soundClips().empty());
    EXPECT_TRUE(musicOps().empty());
}

TEST_F(SoundManagerTest, SoundOffPlaysAndLoadsNothingUntilSwitchedBackOn) {
    SoundManager& manager = SoundManager::Instance();
    // A copy, so that the comparisons below would notice entries changed in the manager's own
    // cache.
    const SoundManager::SoundCache before = manager.soundCache();

    PrefManager::setSoundEnable(false);
    EXPECT_FALSE(manager.isSoundOn());
    for (Sound s : SoundManager::allSounds)
        manager.playSound(s);
    // Playing a clip directly obeys the setting just as playing by Sound does.
    manager.playSound(before.at(Sound::button));
    EXPECT_EQ(audio().oneShotsPlaying(), 0);
    EXPECT_FALSE(manager.audioSource()->isPlaying());
    EXPECT_TRUE(soundClips().empty());
    EXPECT_EQ(manager.soundCache(), before);

    PrefManager::setSoundEnable(true);
    manager.playSound(Sound::playerShoot);
    manager.playSound(Sound::playerShoot);
    manager.playSound(Sound::playerOnHit);
    // Effects overlap: the second playerShoot neither replaces nor cuts off the first, which makes
    // three at once.
    EXPECT_EQ(audio().oneShotsPlaying(), 3);
    EXPECT_EQ(soundClips(), (std::vector<std::string>{"Audio/playerShoot", "Audio/playerShoot",
                                                      "Audio/playerOnHit"}));
    EXPECT_EQ(manager.soundCache(), before);

    // Switching effects off lets those already sounding run to their end.
    PrefManager::setSoundEnable(false);
    EXPECT_EQ(audio().oneShotsPlaying(), 3);
    manager.stopCurrentSound();
    EXPECT_EQ(audio().oneShotsPlaying(), 0);
}

TEST_F(SoundManagerTest, PlayBgKeepsAPlayingTrackAndRestartsAStoppedOne) {
    SoundManager& manager = SoundManager::Instance();
    manager.playBg();
    audio().update(1.5);
    manager.playBg();
    // A restart would have put the position back to 0; 1.5 shows the second playBg left the track
    // alone.
    EXPECT_DOUBLE_EQ(music().time(), 1.5);
    EXPECT_TRUE(music().loop());
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play"}));

    manager.stopBg();
    EXPECT_FALSE(music().isPlaying());
    manager.playBg();
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(music().time(), 0.0);
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play", "stop", "play"}));

    // Another clip on the music source is replaced by the game's track.
    music().setClip(manager.soundCache().at(Sound::button));
    music().play();
    manager.playBg();
    EXPECT_EQ(music().clip(), manager.getBgClip());

    // The loop wraps instead of running out.
    audio().update(manager.getBgClip()->length() + 0.25);
    // playBg has just started the track from 0, so advancing by its length plus 0.25 s lands at
    // 0.25 s of the next round.
    EXPECT_TRUE(music().isPlaying());
    EXPECT_NEAR(music().time(), 0.25, 1e-6);
}

TEST_F(SoundManagerTest, PauseAndResumeContinueWhereTheTrackWas) {
    SoundManager& manager = SoundManager::Instance();
    manager.playBg();
    audio().update(2.0);
    manager.pauseBg();
    // These 3 seconds pass while paused and do not count: the track stays at 2.0, and 0.5 s after
    // resuming it stands at 2.5.
    audio().update(3.0);
    EXPECT_FALSE(music().isPlaying());
    EXPECT_DOUBLE_EQ(music().time(), 2.0);
    manager.resumeBg();
    EXPECT_TRUE(music().isPlaying());
    audio().update(0.5);
    EXPECT_DOUBLE_EQ(music().time(), 2.5);

    manager.stopBg();
    // Resuming continues a paused track only; after a stop it does nothing.
    manager.resumeBg();
    EXPECT_FALSE(music().isPlaying());

    // Music switched off while an ad holds it paused stays off when the ad closes.
    manager.playBg();
    manager.pauseBg();
    PrefManager::setBgMusiceEnable(false);
    manager.resumeBg();
    EXPECT_FALSE(music().isPlaying());
    EXPECT_FALSE(music().isPaused());
    // The two resumes that had no effect are absent from the list, and switching music off during
    // the pause is traced as a "stop".
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play", "pause", "resume", "stop", "play",
                                                    "pause", "stop"}));
}

TEST_F(SoundManagerTest, NoSlowdownPutsBothSourcesBackAtNormalPitch) {
    SoundManager& manager = SoundManager::Instance();
    // Each source gets its own pitch, so resetting just one of them would show.
    manager.audioSource()->setPitch(0.4f);
    manager.bgAudioSource()->setPitch(0.6f);
    manager.noSlowdown();
    EXPECT_EQ(manager.audioSource()->pitch(), 1.0f);
    EXPECT_EQ(manager.bgAudioSource()->pitch(), 1.0f);
}

TEST_F(SoundManagerTest, SceneDataCanPlaceTheManagerButNeverASecondOne) {
    registerServicesComponents();
    ASSERT_TRUE(ComponentRegistry::has("SoundManager"));

    GameObject* placed = engine->world().createObject("Audio");
    auto* first =
        static_cast<SoundManager*>(placed->addComponent(ComponentRegistry::create("SoundManager")));
    // Instance() adopts the manager already placed in the world instead of building its own
    // object.
    EXPECT_EQ(&SoundManager::Instance(), first);
    EXPECT_EQ(placed->getComponents<AudioSource>().size(), 2u);

    log::Capture log;
    GameObject* other = engine->world().createObject("More audio");
    // Held through a Ref, which turns empty once the component is destroyed, so it can still be
    // checked after the frame below.
    Ref<Component> second = other->addComponent(ComponentRegistry::create("SoundManager"));
    EXPECT_TRUE(log.contains("A second SoundManager on \"More audio\" is removed"));
    engine->frame(1.0 / 60);
    EXPECT_FALSE(second);
    EXPECT_TRUE(other->getComponents<AudioSource>().empty());
    EXPECT_EQ(&SoundManager::Instance(), first);

    // Only the first follows the settings, so the music starts once.
    PrefManager::setBgMusiceEnable(false);
    PrefManager::setBgMusiceEnable(true);
    // Switching off traced no "stop" because nothing was playing; a second listening manager would
    // have added another "play".
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play"}));
}

TEST_F(SoundManagerTest, AManagerGoneWithItsWorldLeavesTheBusAndIsMadeAgain) {
    Ref<SoundManager> old = &SoundManager::Instance();
    // Destroys the old engine and its world, then starts again on the same data folder. Recorded
    // events are kept, so the final list covers both runs.
    restartGame();
    EXPECT_FALSE(old);
    // The bus must not reach into the manager that went with the world.
    PrefManager::setBgMusiceEnable(false);
    PrefManager::setSoundEnable(false);

    // Created only after both settings were switched off, so it starts silent and has to hear the
    // next change to begin playing.
    SoundManager& fresh = SoundManager::Instance();
    EXPECT_FALSE(fresh.isMusicOn());
    PrefManager::setBgMusiceEnable(true);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(musicOps(), (std::vector<std::string>{"play"}));
}

}  // namespace
}  // namespace gs
