/*
 * Lists the show modes by name and integer value; the unnamed argument only selects this overload
 * by its type.
 */
#include "ui/DialogShow.h"

namespace gs {

std::span<const EnumName> enumNames(DialogShow) {
    using S = DialogShow;
    // Static, because the returned span only points at this array.
    static constexpr EnumName names[] = {
        {"DONT_SHOW_IF_OTHERS_SHOWING", static_cast<int>(S::DONT_SHOW_IF_OTHERS_SHOWING)},
        {"REPLACE_CURRENT", static_cast<int>(S::REPLACE_CURRENT)},
        {"STACK", static_cast<int>(S::STACK)},
        {"SHOW_PREVIOUS", static_cast<int>(S::SHOW_PREVIOUS)},
        {"OVER_CURRENT", static_cast<int>(S::OVER_CURRENT)},
    };
    return names;
}

}  // namespace gs
