/*
 * Lists the directions as name and value pairs; the table is static, so the returned span stays
 * valid after the call.
 */
#include "platform/physics/CapsuleCollider.h"

#include <array>

namespace gs {

std::span<const EnumName> enumNames(CapsuleDirection) {
    static constexpr std::array<EnumName, 3> names = {
        {{"X", static_cast<int>(CapsuleDirection::X)},
         {"Y", static_cast<int>(CapsuleDirection::Y)},
         {"Z", static_cast<int>(CapsuleDirection::Z)}}};
    return names;
}

}  // namespace gs
