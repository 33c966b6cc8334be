#pragma once

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <string>

namespace gs {

// A call that data binds to a UI event: "TypeName.method", registered with the component
// registry, on the first component of that type on `target` (the bound object itself when
// the data names no target).
struct MethodCall {
    Ref<GameObject> target;
    std::string method;

    void fields(FieldVisitor& v) {
        v.field("target", target);
        v.field("method", method);
    }

    // False, with an error line, when the target is gone or has no such method.
    bool invoke(GameObject& self) const;
};

}  // namespace gs
