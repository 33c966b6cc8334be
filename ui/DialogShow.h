#pragma once

#include "platform/core/Fields.h"

#include <span>

namespace gs {

// What showing a dialog does to the one already on top.
enum class DialogShow {
    DONT_SHOW_IF_OTHERS_SHOWING = 0,
    REPLACE_CURRENT = 1,
    STACK = 2,
    SHOW_PREVIOUS = 3,
    OVER_CURRENT = 4,
};

std::span<const EnumName> enumNames(DialogShow);

}  // namespace gs
