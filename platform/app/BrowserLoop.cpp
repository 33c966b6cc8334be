#include "platform/app/BrowserLoop.h"

#include "platform/app/HostServices.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <utility>

namespace gs {

namespace {

std::function<bool()> pageTurn;
Window* pageWindow = nullptr;

void runTurn() {
    if (pageTurn && pageTurn())
        return;
    emscripten_cancel_main_loop();
    pageTurn = nullptr;
    pageWindow = nullptr;
    std::fflush(stdout);
    EM_ASM({
        if (Module.gunsightEnded)
            Module.gunsightEnded();
    });
}

}  // namespace

void runBrowserLoop(Window& window, std::function<bool()> turn) {
    pageWindow = &window;
    pageTurn = std::move(turn);
    EM_ASM({
        if (Module.gunsightStarted)
            Module.gunsightStarted();
    });
    // 0: at the display's own rate, through requestAnimationFrame. The last argument leaves
    // this function by unwinding to the browser, without running a destructor on the way.
    emscripten_set_main_loop(runTurn, 0, 1);
    __builtin_unreachable();
}

}  // namespace gs

// Called by the page (web/index.html).
extern "C" {

// The browser's back gesture or key, which the page turns into one press of the game's back key.
EMSCRIPTEN_KEEPALIVE void gunsight_back() {
    if (!gs::pageWindow)
        return;
    gs::InputScriptEvent back;
    back.verb = gs::InputScriptEvent::Verb::Back;
    gs::pageWindow->post(back);
}
// A click on a button by its path of names from the scene root, as an input script's `click`.
EMSCRIPTEN_KEEPALIVE void gunsight_click(const char* path) {
    if (!gs::pageWindow)
        return;
    gs::InputScriptEvent click;
    click.verb = gs::InputScriptEvent::Verb::Click;
    click.path = path;
    gs::pageWindow->post(click);
}

// Where an object of the running game stands, by its path of names from the scene root, as
// one JSON line on the console: {"pose":PATH,"pos":[x,y,z],"euler":[x,y,z]} (or "missing"). The
// browser tests read the aircraft's heading this way, as a player reads it off the screen.
EMSCRIPTEN_KEEPALIVE void gunsight_pose(const char* path) {
    const gs::GameObject* object =
        gs::pageWindow ? gs::service<gs::World>().findByPath(path) : nullptr;
    nlohmann::json line = {{"pose", path}};
    if (!object) {
        line["missing"] = true;
    } else {
        const gs::Vec3 p = object->transform().position();
        const gs::Vec3 e = object->transform().eulerAngles();
        line["pos"] = {p.x, p.y, p.z};
        line["euler"] = {e.x, e.y, e.z};
    }
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}
// The stored settings, as the trace's last line gives them: {"prefs":{...}} on the console.
EMSCRIPTEN_KEEPALIVE void gunsight_prefs() {
    if (!gs::pageWindow)
        return;
    const nlohmann::json line = {{"prefs", gs::storeSnapshot(gs::service<gs::Device>().store())}};
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}
}
