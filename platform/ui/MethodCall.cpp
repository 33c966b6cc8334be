/*
 * Picks the object a data-bound call acts on and passes the method name to the component registry.
 */
#include "platform/ui/MethodCall.h"

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

bool MethodCall::invoke(GameObject& self) const {
    // A set handle that no longer resolves gives null, not self.
    GameObject* t = target.handle() ? target.get() : &self;
    if (!t) {
        log::error("ui call failed: the target of '{}' bound on '{}' is gone", method, self.name());
        return false;
    }
    return ComponentRegistry::invoke(*t, method);
}

}  // namespace gs
