#pragma once

#include "platform/core/Behaviour.h"

#include <string>

namespace gs {

// Shows the current language's image of `key` on the UI image of its object at the picture's
// own pixel size, from creation on and again after every language change.
class LocalizationImage : public Behaviour {
    GS_COMPONENT(LocalizationImage)
public:
    LocalizationImage() = default;
    LocalizationImage(const LocalizationImage&) = default;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onDestroy() override;
    void refresh();

    std::string key;
};

}  // namespace gs
