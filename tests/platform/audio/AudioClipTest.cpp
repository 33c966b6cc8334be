/*
 * Checks how a path without a file extension becomes a loaded clip, and what each kind of failure
 * returns and logs. The fixture supplies a running engine and a folder of generated sounds; tests
 * add or remove files there, then load through the audio system. Failures are counted from a log
 * capture opened before the loads that should fail.
 */
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "tests/platform/audio/AudioFixture.h"

#include <fstream>

namespace gs {
namespace {

using ClipTest = test::AudioFixture;

TEST_F(ClipTest, ClipsLoadByPathFromWavOrElseOgg) {
    auto button = audio().loadClip("Audio/button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->path(), "Audio/button");
    EXPECT_NEAR(button->length(), 0.5, 1e-3);

    auto music = audio().loadClip("Audio/bg_normal");
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->length(), 2.0, 0.01);

    // The two files differ in length, so the length shows which was read: 0.75 s is the WAV, 1.0 s
    // would be the Ogg.
    test::writeOgg(resources() / "Audio" / "both.ogg", 1.0);
    test::writeWav(resources() / "Audio" / "both.wav", 0.75);
    auto both = audio().loadClip("Audio/both");
    ASSERT_TRUE(both);
    EXPECT_NEAR(both->length(), 0.75, 1e-3);
}

TEST_F(ClipTest, EachPathIsLoadedOnceAndShared) {
    auto a = audio().loadClip("Audio/button");
    // With the file gone, only a clip kept from the first load can answer the second one.
    std::filesystem::remove(resources() / "Audio" / "button.wav");
    EXPECT_EQ(audio().loadClip("Audio/button"), a);
}

TEST_F(ClipTest, MissingClipIsNoneAndLoggedOnce) {
    log::Capture capture;
    EXPECT_FALSE(audio().loadClip("Audio/enemyShoot"));
    EXPECT_FALSE(audio().loadClip("Audio/enemyShoot"));
    EXPECT_EQ(capture.count("Audio clip Audio/enemyShoot not found"), 1u);
}

TEST_F(ClipTest, FileThatIsNotAudioIsNoneWithAnErrorLine) {
    std::ofstream(resources() / "Audio" / "broken.wav") << "RIFF but not really";
    std::ofstream(resources() / "Audio" / "noise.ogg") << "OggS and nothing else";
    log::Capture capture;
    EXPECT_FALSE(audio().loadClip("Audio/broken"));
    EXPECT_FALSE(audio().loadClip("Audio/noise"));
    EXPECT_EQ(capture.count("is not audio that can be played"), 2u);
}

TEST_F(ClipTest, PathsOutsideTheResourcesAreRefused) {
    // This file really exists one level above the resources, so "../outside" is refused for its
    // form and not because nothing is there.
    test::writeWav(folder.path() / "outside.wav", 0.1);
    log::Capture capture;
    for (const char* path : {"../outside", "/tmp/outside", "Audio/../../outside", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(audio().loadClip(path));
    }
    // One line for each of the four paths, the empty one included.
    EXPECT_EQ(capture.count("is not a resource path"), 4u);
}

TEST_F(ClipTest, SceneDataGetsClipsThroughTheAssetKind) {
    auto asset = Assets::load<AudioClip>("Audio/button");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset.ptr, audio().loadClip("Audio/button"));
    log::Capture capture;
    EXPECT_FALSE(Assets::load<AudioClip>("Audio/enemyShoot"));
    // The data layer names what failed; the clip loader adds nothing of its own.
    EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace gs
