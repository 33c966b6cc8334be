/*
 * Writes the language name into the label at start and again after each click.
 */
#include "ui/ButtonLanguage.h"

#include "services/LocalizationManager.h"

namespace gs {

void ButtonLanguage::fields(FieldVisitor& v) {
    ButtonBase::fields(v);
    v.field("language", language);
}

void ButtonLanguage::onStart() {
    ButtonBase::onStart();
    showName();
}

void ButtonLanguage::OnClick() {
    // The change comes first, so that showName reads the name of the new language.
    LocalizationManager::Instance().changeLanguage();
    showName();
}

void ButtonLanguage::showName() {
    if (Text* text = language.get())
        text->setText(LocalizationManager::Instance().getLanguageName());
}

}  // namespace gs
