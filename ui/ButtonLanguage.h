#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "ui/ButtonBase.h"

namespace gs {

// Steps the game to the next language and names the language now in use.
class ButtonLanguage final : public ButtonBase {
    GS_COMPONENT(ButtonLanguage)
public:
    ButtonLanguage() = default;
    ButtonLanguage(const ButtonLanguage&) = default;

    // Shows the current language's own name ("English", "中文").
    Ref<Text> language;

    void fields(FieldVisitor& v) override;
    void onStart() override;
    void OnClick() override;

private:
    void showName();
};

}  // namespace gs
