#pragma once

// A purchase button of the shop. The game sells nothing yet, so a tap does nothing.

#include "ui/ButtonBase.h"

#include <string>

namespace gs {

class ButtonIAP final : public ButtonBase {
    GS_COMPONENT(ButtonIAP)

public:
    ButtonIAP() = default;
    ButtonIAP(const ButtonIAP&) = default;

    void fields(FieldVisitor& v) override;

    std::string productID;
    std::string from = "shop";

    void OnClick() override {}
};

}  // namespace gs
