#include "platform/audio/SdlAudioBackend.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "tests/platform/audio/AudioFixture.h"
#include "tests/platform/device/ScopedEnv.h"

namespace gs {
namespace {

using SdlAudioTest = test::AudioFixture;

TEST_F(SdlAudioTest, MixerPlaysPausesAndStopsWhatTheSourcesAsk) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto backend = SdlAudioBackend::open(error);
    ASSERT_TRUE(backend) << error;
    SdlAudioBackend* sdl = backend.get();
    useAudio(std::make_unique<AudioSystem>(std::move(backend)));
    EXPECT_EQ(audio().backend().name(), "sdl");

    auto music = audio().loadClip("Audio/bg_normal");
    auto button = audio().loadClip("Audio/button");
    ASSERT_TRUE(music);
    ASSERT_TRUE(button);
    EXPECT_NEAR(music->length(), 2.0, 0.01);
    EXPECT_NEAR(button->length(), 0.5, 0.01);

    AudioSource source;
    source.setClip(music);
    source.setLoop(true);
    source.play();
    int channel = AudioSystem::oneShotChannels;  // the first source channel
    EXPECT_TRUE(sdl->channelPlaying(channel));
    source.pause();
    EXPECT_TRUE(sdl->channelPaused(channel));
    source.unPause();
    EXPECT_FALSE(sdl->channelPaused(channel));
    source.stop();
    EXPECT_FALSE(sdl->channelPlaying(channel));

    source.setPitch(1.5f);
    source.playOneShot(button);
    EXPECT_TRUE(sdl->channelPlaying(0));
    source.stop();
    EXPECT_FALSE(sdl->channelPlaying(0));
}

TEST_F(SdlAudioTest, ClipsAreHeldAsCompactlyAsTheGameRecordsThemWhateverTheirFileRate) {
    // The game's sounds are 16-bit mono at 22050 Hz: two bytes a sample, nothing more. A clip
    // recorded at another rate is converted once and still plays for as long.
    test::writeWav(resources() / "Audio" / "fast.wav", 1.0, 44100);
    test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto backend = SdlAudioBackend::open(error);
    ASSERT_TRUE(backend) << error;
    useAudio(std::make_unique<AudioSystem>(std::move(backend)));
    struct Case {
        const char* path;
        double seconds;
    };
    for (const Case& c :
         {Case{"Audio/button", 0.5}, Case{"Audio/bg_normal", 2.0}, Case{"Audio/fast", 1.0}}) {
        SCOPED_TRACE(c.path);
        auto clip = audio().loadClip(c.path);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), c.seconds, 0.01);
        EXPECT_NEAR(static_cast<double>(clip->samples()->bytes()), c.seconds * 22050 * 2,
                    0.01 * 22050 * 2);
    }
}

TEST(AudioSystemOpenTest, WithoutASoundDeviceTheNullBackendIsUsedWithOneInfoLine) {
    // An unknown driver fails in SDL itself; the sound driver's own probe fails on a machine
    // without a sound card and reports each device it missed, which must stay off the terminal.
    for (const char* driver : {"no-such-driver", "alsa"}) {
        SCOPED_TRACE(driver);
        test::ScopedEnv env("SDL_AUDIODRIVER", driver);
        log::Capture capture;
        auto system = AudioSystem::open({});
        if (system->backend().name() != "null")
            continue;  // this machine has a sound card
        std::vector<log::Capture::Line> shown;
        for (const auto& line : capture.lines())
            if (line.level != log::Level::Debug)
                shown.push_back(line);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.rfind("sound is off: no sound device", 0), 0u) << shown[0].text;
        EXPECT_EQ(shown[0].level, log::Level::Info);
    }
}

TEST(AudioSystemOpenTest, HeadlessRunsUseTheNullBackendSilently) {
    log::Capture capture;
    auto system = AudioSystem::open({.headless = true});
    EXPECT_EQ(system->backend().name(), "null");
    EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace gs
