/*
 * Writes a number into a localized text, and writes it again when the number or the language
 * changes.
 */
#include "levels/LevelNumberText.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "services/LocalizationManager.h"

namespace gs {

void LevelNumberText::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("key", key);
    v.field("number", number);
}

void LevelNumberText::onCreate() {
    LocalizationManager::Instance().onLanguageChanged.add(this, &LevelNumberText::refresh);
    refresh();
}

void LevelNumberText::onDestroy() {
    // Undoes the listener added at creation, so that a language change does not call a label that
    // is gone.
    LocalizationManager::Instance().onLanguageChanged.remove(this, &LevelNumberText::refresh);
}

void LevelNumberText::setNumber(int shown) {
    number = shown;
    refresh();
}

void LevelNumberText::refresh() {
    if (Text* text = gameObject().getComponent<Text>())
        text->setText(LocalizationManager::Instance().getLocalizeStringFormat(key, number));
}

}  // namespace gs
