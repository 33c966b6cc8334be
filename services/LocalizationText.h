#pragma once

#include "platform/core/Behaviour.h"

#include <string>

namespace gs {

// Shows the current language's text of `key` on the UI text of its object, from creation on and
// again after every language change.
class LocalizationText : public Behaviour {
    GS_COMPONENT(LocalizationText)
public:
    LocalizationText() = default;
    LocalizationText(const LocalizationText&) = default;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onDestroy() override;
    void refresh();

    std::string key;
};

}  // namespace gs
