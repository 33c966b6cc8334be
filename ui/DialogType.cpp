/*
 * Maps dialog types to their text names and numbers, in a table that is static because the
 * returned span does not own it.
 */
#include "ui/DialogType.h"

namespace gs {

std::span<const EnumName> enumNames(DialogType) {
    using T = DialogType;
    static constexpr EnumName names[] = {
        {"UpgradeClient", static_cast<int>(T::UpgradeClient)},
        {"shop", static_cast<int>(T::shop)},
        {"win", static_cast<int>(T::win)},
        {"fail", static_cast<int>(T::fail)},
        {"pause", static_cast<int>(T::pause)},
    };
    return names;
}

}  // namespace gs
