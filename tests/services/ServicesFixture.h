#pragma once

#include "platform/app/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Trace.h"
#include "platform/data/Resources.h"
#include "platform/device/Device.h"
#include "tests/platform/device/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gs::test {

// A device on a fresh data folder, headless audio and a running engine, with the trace events
// recorded while the test runs.
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        installDevice();
        AudioSystem::setCurrent(AudioSystem::open({.headless = true}));
        trace::setRecorder([this](std::string_view ev, nlohmann::json f) {
            f["ev"] = ev;
            events.push_back(std::move(f));
        });
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        engine.reset();
        trace::clearRecorder();
        AudioSystem::setCurrent(nullptr);
        Device::setCurrent(nullptr);
        Resources::setRoot({});
    }

    void installDevice() {
        Device::Options options;
        options.dataFolder = data.path();
        Device::setCurrent(std::make_unique<Device>(std::move(options)));
    }
    KeyValueStore& store() { return Device::current().store(); }

    // The trace events of one kind, in order.
    std::vector<nlohmann::json> eventsOf(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events)
            if (e["ev"] == kind)
                out.push_back(e);
        return out;
    }

    TempFolder data;
    std::unique_ptr<Engine> engine;
    std::vector<nlohmann::json> events;
};

}  // namespace gs::test
