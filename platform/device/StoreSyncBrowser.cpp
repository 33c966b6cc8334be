#include "platform/device/StoreSync.h"

#include <emscripten.h>

namespace gs {

// The page (web/index.html) mounts the data folder on IndexedDB and owns the copying: a copy
// asked for while one runs is made once that one ends, and the page copies again when it is
// hidden, which is the last moment a phone's browser is sure to give it.
void persistStoreSoon() {
    EM_ASM({
        if (Module.gunsightPersist)
            Module.gunsightPersist();
    });
}

}  // namespace gs
