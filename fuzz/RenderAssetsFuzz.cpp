// The mesh, animation clip and animator controller files on any bytes, read as the game reads
// them (text checked, parsed, built): each builds its asset or says why not; none may crash on
// a file it was not made for.

#include "fuzz/FuzzSupport.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/Mesh.h"

#include "platform/data/JsonAsset.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gs::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    const std::string text(fuzz::textOf(data, size));
    // What each builder says of a file that is not its kind is checked by the unit tests;
    // here it only has to come back.
    parseJsonAsset<Mesh>(text, "Fuzz/asset", "mesh", &Mesh::fromJson);
    parseJsonAsset<AnimationClip>(text, "Fuzz/asset", "animation", &AnimationClip::fromJson);
    parseJsonAsset<AnimatorController>(text, "Fuzz/asset", "animator",
                                       &AnimatorController::fromJson);
    return 0;
}
