#pragma once

#include "platform/core/Behaviour.h"

namespace gs {

// Marks objects that only editing tools care about; in the game it does nothing, but scene
// data may still carry it.
class DestroyOnEditor : public Behaviour {
    GS_COMPONENT(DestroyOnEditor)
public:
    DestroyOnEditor() = default;
    DestroyOnEditor(const DestroyOnEditor&) = default;
};

}  // namespace gs
