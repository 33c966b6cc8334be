/*
 * Finds the Button on creation and subscribes the virtual OnClick to it.
 */
#include "ui/ButtonBase.h"

#include "platform/core/GameObject.h"

namespace gs {

void ButtonBase::onCreate() {
    btn = gameObject().getComponent<Button>();
    if (Button* button = btn.get())
        button->onClick.add(this, &ButtonBase::OnClick);
}

}  // namespace gs
