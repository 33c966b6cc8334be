/*
 * Ties a label to the language event from onCreate to onDestroy, with refresh as the single place
 * that looks up the text.
 */
#include "services/LocalizationText.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "services/LocalizationManager.h"

namespace gs {

void LocalizationText::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("key", key);
}

void LocalizationText::onCreate() {
    LocalizationManager::Instance().onLanguageChanged.add(this, &LocalizationText::refresh);
    // The event only announces later changes, so the current text is fetched here.
    refresh();
}

void LocalizationText::onDestroy() {
    LocalizationManager::Instance().onLanguageChanged.remove(this, &LocalizationText::refresh);
}

void LocalizationText::refresh() {
    if (Text* text = gameObject().getComponent<Text>())
        text->setText(LocalizationManager::Instance().getLocalizeString(key));
}

}  // namespace gs
