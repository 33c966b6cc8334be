#pragma once

#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Context.h"
#include "platform/core/Trace.h"
#include "platform/data/Resources.h"
#include "platform/engine/Engine.h"
#include "tests/platform/audio/SoundFiles.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace gs::test {

// A headless audio system over a resources folder of generated clips, the sound of a running
// engine, with the trace events it records.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        writeWav(resources() / "Audio" / "button.wav", 0.5);
        writeWav(resources() / "Audio" / "playerShoot.wav", 0.25);
        writeOgg(resources() / "Audio" / "bg_normal.ogg", 2.0);
        Resources::setRoot(resources());
        useAudio(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
        trace::setRecorder([this](std::string_view ev, nlohmann::json f) {
            f["ev"] = ev;
            events.push_back(std::move(f));
        });
    }
    void TearDown() override {
        trace::clearRecorder();
        engine.reset();
        Resources::setRoot({});
    }

    // Starts the engine again around `system`.
    void useAudio(std::unique_ptr<AudioSystem> system) {
        engine.reset();
        engine = std::make_unique<Engine>(Engine::Config{.audio = std::move(system)});
    }

    std::filesystem::path resources() const { return folder.path() / "resources"; }
    AudioSystem& audio() { return service<AudioSystem>(); }

    TempFolder folder;
    std::unique_ptr<Engine> engine;
    std::vector<nlohmann::json> events;
};

}  // namespace gs::test
