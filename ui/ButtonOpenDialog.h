#pragma once

#include "ui/ButtonBase.h"
#include "ui/DialogShow.h"
#include "ui/DialogType.h"

#include <string>

namespace gs {

// Opens a dialog of the given type with the given show option.
class ButtonOpenDialog final : public ButtonBase {
    GS_COMPONENT(ButtonOpenDialog)
public:
    ButtonOpenDialog() = default;
    ButtonOpenDialog(const ButtonOpenDialog&) = default;

    DialogType type = DialogType::UpgradeClient;
    DialogShow showType = DialogShow::REPLACE_CURRENT;
    std::string from;

    void fields(FieldVisitor& v) override;
    void OnClick() override;
};

}  // namespace gs
