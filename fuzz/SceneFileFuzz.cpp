// Scene and template files on any bytes, with every component type of the game registered:
// a file builds whole or fails with a message naming the file. What it built and did not keep
// is found by the leak check at exit (templates and assets it names stay cached by design).

#include "combat/CombatComponents.h"
#include "enemies/EnemyComponents.h"
#include "fuzz/FuzzSupport.h"
#include "levels/LevelComponents.h"
#include "monetization/MonetizationComponents.h"
#include "platform/app/Host.h"
#include "platform/audio/AudioSystem.h"
#include "platform/data/SceneLoader.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiComponents.h"
#include "services/ServicesComponents.h"
#include "ui/GameUiComponents.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace gs;
    fuzz::startEngine();
    registerEngineComponents();
    registerUiComponents();
    registerGameUiComponents();
    registerServicesComponents();
    registerMonetizationComponents();
    registerCombatComponents();
    registerEnemyComponents();
    registerLevelComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    auto file = SceneLoader::parse(fuzz::textOf(data, size), "resources/fuzz.json");
    if (!file && file.error().rfind("resources/fuzz.json: ", 0) != 0)
        std::abort();
    return 0;
}
