// The mesh, animation clip and animator controller builders on any JSON: each builds its
// asset or says why not; none may crash on a file it was not made for.

#include "fuzz/FuzzSupport.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/Mesh.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gs::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    auto json = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    if (json.is_discarded())
        return 0;
    // What each builder says of a file that is not its kind is checked by the unit tests;
    // here it only has to come back.
    Mesh::fromJson(json);
    AnimationClip::fromJson(json);
    AnimatorController::fromJson(json);
    return 0;
}
