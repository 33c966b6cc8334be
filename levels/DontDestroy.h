#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace gs {

// Sits on the persistent root object and keeps it, with everything under it, through every
// scene load.
class DontDestroy final : public Behaviour {
    GS_COMPONENT(DontDestroy)
public:
    DontDestroy() = default;
    DontDestroy(const DontDestroy&) = default;

    void onCreate() override { gameObject().keepAcrossScenes(); }
};

}  // namespace gs
