#pragma once

// A headless engine with the dialog controller exactly as the persistent root carries it (read
// from resources/Levels/DontDestroy.json), the game's dialog templates with everything they hold
// (localised texts, buttons, the level end dialogs), a device with its own data folder, and
// helpers that step frames and read the stack.

#include "levels/LevelComponents.h"
#include "monetization/ads/AdsComponents.h"
#include "platform/app/Host.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Input.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/Templates.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiComponents.h"
#include "services/ServicesComponents.h"
#include "tests/platform/device/TempFolder.h"
#include "ui/DialogController.h"
#include "ui/GameUiComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gs::test {

class DialogTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;
    // Longer than the opening clip, so the dialog rests in "Idle" again.
    static constexpr double kSettle = 0.4;

    static void SetUpTestSuite() {
        registerEngineComponents();
        registerUiComponents();
        registerGameUiComponents();
        registerServicesComponents();
        registerLevelComponents();
        registerAdsComponents();
    }

    void SetUp() override {
        Templates::clearCache();
        loadKeptController();
        ASSERT_NE(controller, nullptr);
        controller->onDialogsOpened.add([this] { ++dialogsOpened; });
        controller->onDialogsClosed.add([this] { ++dialogsClosed; });
        frames(1);
    }

    // Only the persistent root's controller object, kept across scene loads as its root
    // keeps it, so the test does not depend on whatever else the root holds.
    void loadKeptController() {
        auto text = Resources::readText("Levels/DontDestroy", "json");
        ASSERT_TRUE(text);
        nlohmann::json scene = nlohmann::json::parse(*text);
        nlohmann::json objects = nlohmann::json::array();
        for (auto o : scene["objects"]) {
            if (o["name"] != "DialogController")
                continue;
            o.erase("parent");
            o["keepAcrossScenes"] = true;
            objects.push_back(o);
        }
        ASSERT_EQ(objects.size(), 1u) << "the persistent root holds one dialog controller object";
        nlohmann::json only = {{"objects", objects}};
        auto file = SceneLoader::parse(only.dump(), "resources/Levels/DontDestroy.json");
        ASSERT_TRUE(file.ok()) << file.error();
        ASSERT_EQ(file->keptRoots.size(), 1u) << "the controller is kept across scene loads";
        for (auto& root : file->roots)
            engine.world().addRoot(std::move(root));
        for (GameObject* kept : file->keptRoots) {
            kept->keepAcrossScenes();
            engine.world().refresh(*kept);
        }
        controller = DialogController::instance.get();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kFrame);
    }
    // Frames of real time; the time scale decides how much game time they carry.
    void runReal(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
    void settle() { runReal(kSettle); }
    void pressBack() {
        Input::pressBackKey();
        frames(1);
    }

    Dialog* show(DialogType type, DialogShow option = DialogShow::OVER_CURRENT,
                 const std::string& from = "") {
        controller->ShowDialog(type, option, from);
        return newest(type);
    }

    // Dialog copies in the active scene that are not on their way out, hidden ones too.
    std::vector<Dialog*> liveDialogs() {
        std::vector<Dialog*> out;
        Scene& s = engine.world().activeScene();
        for (size_t i = 0; i < s.rootCount(); ++i)
            if (Dialog* d = s.root(i).getComponent<Dialog>(); d && !s.root(i).isDestroyed())
                out.push_back(d);
        return out;
    }
    Dialog* newest(DialogType type) {
        Dialog* found = nullptr;
        for (Dialog* d : liveDialogs())
            if (d->dialogType == type)
                found = d;
        return found;
    }
    std::vector<DialogType> stack() const {
        std::vector<DialogType> out;
        for (const Ref<Dialog>& d : controller->dialogs)
            out.push_back(d->dialogType);
        return out;
    }
    static int orderOf(Dialog* d) { return d->gameObject().getComponent<Canvas>()->sortingOrder(); }
    static void setOrder(Dialog* d, int order) {
        d->gameObject().getComponent<Canvas>()->setSortingOrder(order);
    }
    static std::string stateOf(Dialog* d) { return std::string(d->anim->currentStateName()); }

    static Engine::Config runIn(const TempFolder& folder) {
        Device::Options options;
        options.dataFolder = folder.path();
        return {.device = std::make_unique<Device>(std::move(options)),
                .screenWidth = 800,
                .screenHeight = 600};
    }

    TempFolder data;
    Engine engine{runIn(data)};
    EventSystem events{engine};
    DialogController* controller = nullptr;
    int dialogsOpened = 0;
    int dialogsClosed = 0;
};

}  // namespace gs::test
