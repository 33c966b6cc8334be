#include "platform/audio/SdlAudioBackend.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "tests/platform/audio/AudioFixture.h"
#include "tests/platform/device/ScopedEnv.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

namespace {

// SDL's clock as the mixer and the backend read it: this program's SDL_GetTicks and SDL_Delay
// come before SDL's own for the libraries it loads (SDL's inner calls keep its own). They are
// SDL's, except while a test holds the clock at its start: then it reads 0, as SDL's clock does
// in its first millisecond, and moves only as that test's thread waits.
std::atomic<bool> clockHeld{false};
std::atomic<Uint32> heldTicks{0};
std::atomic<std::thread::id> holder{};

}  // namespace

extern "C" Uint32 SDLCALL SDL_GetTicks(void) {
    if (clockHeld)
        return heldTicks;
    return static_cast<Uint32>(SDL_GetTicks64());
}

extern "C" void SDLCALL SDL_Delay(Uint32 ms) {
    using Delay = void(SDLCALL*)(Uint32);
    static const auto sdlDelay = reinterpret_cast<Delay>(dlsym(RTLD_NEXT, "SDL_Delay"));
    if (clockHeld && holder.load() == std::this_thread::get_id())
        heldTicks += ms;
    sdlDelay(ms);
}

namespace gs {
namespace {

// From its making to its end, SDL's clock reads as at its start, 0 until this thread waits.
struct ClockAtItsStart {
    ClockAtItsStart() {
        heldTicks = 0;
        holder = std::this_thread::get_id();
        clockHeld = true;
    }
    ~ClockAtItsStart() { clockHeld = false; }
    ClockAtItsStart(const ClockAtItsStart&) = delete;
    ClockAtItsStart& operator=(const ClockAtItsStart&) = delete;
};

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

    // The mixer keeps a pause as the tick count of its moment: a pause while SDL's clock still
    // reads 0, in its first millisecond (where a fast build gets to with the first sounds), is
    // a pause all the same.
    for (bool clockAtItsStart : {false, true}) {
        SCOPED_TRACE(clockAtItsStart ? "paused as SDL's clock reads 0" : "paused at any moment");
        AudioSource source;
        source.setClip(music);
        source.setLoop(true);
        source.play();
        int channel = AudioSystem::oneShotChannels;  // the first source channel
        EXPECT_TRUE(sdl->channelPlaying(channel));
        {
            std::optional<ClockAtItsStart> clock;
            if (clockAtItsStart)
                clock.emplace();
            source.pause();
        }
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

// The SDL backend over the dummy driver, which opens the mixer for real and plays to nowhere
// at the device's pace.
class SdlMusicTest : public test::AudioFixture {
protected:
    void SetUp() override {
        test::AudioFixture::SetUp();
        std::string error;
        auto backend = SdlAudioBackend::open(error);
        ASSERT_TRUE(backend) << error;
        sdl = backend.get();
        useAudio(std::make_unique<AudioSystem>(std::move(backend)));
    }
    // The mixer's music stream itself, beside what the backend says of a channel.
    static bool streamPlaying() { return Mix_PlayingMusic() != 0; }
    static bool streamPaused() { return Mix_PausedMusic() != 0; }

    test::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    SdlAudioBackend* sdl = nullptr;
};

TEST_F(SdlMusicTest, MusicPlaysThroughTheMixersStreamWithNothingHeldDecoded) {
    auto music = audio().loadMusic("Audio/bg_normal");
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->length(), 2.0, 0.01);
    EXPECT_EQ(music->samples()->bytes(), 0u);
    // Loaded the other way the same file is a clip of its own, held whole.
    EXPECT_NE(audio().loadClip("Audio/bg_normal"), music);
    EXPECT_EQ(audio().loadMusic("Audio/bg_normal"), music);

    AudioSource source;
    source.setMusic(true);
    source.setClip(music);
    source.setLoop(true);
    int channel = AudioSystem::oneShotChannels;  // the first source channel
    source.play();
    EXPECT_TRUE(streamPlaying());
    EXPECT_TRUE(sdl->channelPlaying(channel));
    source.pause();
    EXPECT_TRUE(streamPaused());
    EXPECT_TRUE(sdl->channelPaused(channel));
    source.unPause();
    EXPECT_FALSE(streamPaused());
    source.stop();
    EXPECT_FALSE(streamPlaying());
    EXPECT_FALSE(sdl->channelPlaying(channel));
    // Stopped while paused, the stream does not come back with the next stream played.
    source.play();
    source.pause();
    source.stop();
    EXPECT_FALSE(streamPlaying());
    source.play();
    EXPECT_TRUE(streamPlaying());
    EXPECT_FALSE(streamPaused());
    source.stop();
}

TEST_F(SdlMusicTest, TheOneStreamGoesToWhateverStartedLastAndOnlyItsOwnerStopsIt) {
    auto music = audio().loadMusic("Audio/bg_normal");
    auto button = audio().loadClip("Audio/button");
    ASSERT_TRUE(music && button);
    AudioSource first;
    AudioSource second;
    first.setClip(music);
    second.setClip(music);
    first.play();
    second.play();
    EXPECT_TRUE(streamPlaying());
    // The source that lost the stream no longer owns it: stopping or pausing it leaves the
    // other's music alone.
    first.pause();
    first.stop();
    EXPECT_TRUE(streamPlaying());
    EXPECT_FALSE(streamPaused());

    // A clip started on the owner's channel replaces the stream there, as on any channel.
    second.setClip(button);
    second.play();
    EXPECT_FALSE(streamPlaying());
    EXPECT_TRUE(sdl->channelPlaying(AudioSystem::oneShotChannels + 1));
    second.stop();

    // A one-shot of a streamed clip takes the stream like any other start, and goes with
    // its source's stop.
    first.playOneShot(music);
    EXPECT_TRUE(streamPlaying());
    first.stop();
    EXPECT_FALSE(streamPlaying());
}

TEST_F(SdlMusicTest, ALoopedStreamGoesOnPastItsEndAndAPlainOneEnds) {
    test::writeWav(resources() / "Audio" / "short.wav", 0.05);
    auto clip = audio().loadMusic("Audio/short");
    ASSERT_TRUE(clip);
    AudioSource source;
    source.setClip(clip);
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        source.setLoop(loop);
        source.play();
        // The dummy device takes the mix at its own rate: a few of its buffers of 23 ms each
        // are well past the clip's end.
        SDL_Delay(400);
        EXPECT_EQ(streamPlaying(), loop);
        source.stop();
    }
}

TEST_F(SdlMusicTest, MusicThatIsMissingOrNotAudioIsNoneWithTheClipsLogLines) {
    std::ofstream(resources() / "Audio" / "broken.wav") << "RIFF but not really";
    std::ofstream(resources() / "Audio" / "noise.ogg") << "OggS and nothing else";
    log::Capture capture;
    for (const char* path : {"Audio/broken", "Audio/noise", "Audio/enemyShoot"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(audio().loadMusic(path));
        EXPECT_FALSE(audio().loadMusic(path));
    }
    EXPECT_EQ(capture.count("is not audio that can be played"), 2u);
    EXPECT_EQ(capture.count("Audio clip Audio/enemyShoot not found"), 1u);
    EXPECT_EQ(capture.lines().size(), 3u);
    // A source given no clip plays nothing and the mixer's stream stays silent.
    AudioSource source;
    source.setClip(audio().loadMusic("Audio/broken"));
    source.play();
    EXPECT_FALSE(streamPlaying());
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
        // Debug lines may carry the details of the failed probe; the rest must come down to a
        // single line.
        std::vector<log::Capture::Line> shown;
        for (const auto& line : capture.lines())
            if (line.level != log::Level::Debug)
                shown.push_back(line);
        ASSERT_EQ(shown.size(), 1u);
        // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves
        // the end of the message free.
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
