#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"

#include <string>

namespace gs {

// A UI text that shows a level number through a localised format text ("Level {0}"), and
// shows it again in the new language when the language changes.
class LevelNumberText final : public Behaviour {
    GS_COMPONENT(LevelNumberText)
public:
    LevelNumberText() = default;
    LevelNumberText(const LevelNumberText&) = default;

    std::string key = "level";
    // The number as the player reads it: 1 for level number 0.
    int number = 1;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onDestroy() override;

    void setNumber(int shown);
    void refresh();
};

}  // namespace gs
