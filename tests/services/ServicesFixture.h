#pragma once

#include "platform/audio/AudioSystem.h"
#include "platform/core/Context.h"
#include "platform/core/Trace.h"
#include "platform/data/Resources.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gs::test {

// A running game on a fresh data folder, with the trace events recorded while the test runs.
class ServicesFixture : public ::testing::Test, protected GameHarness {
protected:
    void SetUp() override {
        startRecordingTrace();
        startGame();
    }
    void TearDown() override {
        stopGame();
        stopRecordingTrace();
        Resources::setRoot({});
    }

    KeyValueStore& store() { return service<Device>().store(); }
};

}  // namespace gs::test
