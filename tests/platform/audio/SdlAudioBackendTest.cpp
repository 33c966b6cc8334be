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

TEST(AudioSystemOpenTest, WithoutASoundDeviceTheNullBackendIsUsedWithOneLine) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    log::Capture capture;
    auto system = AudioSystem::open({});
    EXPECT_EQ(system->backend().name(), "null");
    EXPECT_EQ(capture.count("No sound device"), 1u);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(AudioSystemOpenTest, HeadlessRunsUseTheNullBackendSilently) {
    log::Capture capture;
    auto system = AudioSystem::open({.headless = true});
    EXPECT_EQ(system->backend().name(), "null");
    EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace gs
