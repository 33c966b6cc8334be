/*
 * Passes a quit request to the AppExit found in the running Context; with no Context or no
 * AppExit, quitting does nothing and logs nothing.
 */
#include "platform/core/AppExit.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace gs {

bool AppExit::available() {
    Context* running = Context::running();
    return running && running->find<AppExit>() != nullptr;
}

void AppExit::quit() {
    Context* running = Context::running();
    if (AppExit* exit = running ? running->find<AppExit>() : nullptr) {
        log::info("quit: the player closes the game");
        exit->requestExit();
    }
}

}  // namespace gs
