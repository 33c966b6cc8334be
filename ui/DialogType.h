#pragma once

#include "platform/core/Fields.h"

#include <span>

namespace gs {

// Which dialog; the value is also the index of its template in the controller's list.
enum class DialogType {
    UpgradeClient = 0,
    shop = 1,
    win = 2,
    fail = 3,
    pause = 4,
};

std::span<const EnumName> enumNames(DialogType);

}  // namespace gs
