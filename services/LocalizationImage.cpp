/*
 * Registers the component for language events in onCreate and takes it off again in onDestroy, so
 * the two must stay paired; refresh fetches the sprite for the key each time.
 */
#include "services/LocalizationImage.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "services/LocalizationManager.h"

namespace gs {

void LocalizationImage::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("key", key);
}

void LocalizationImage::onCreate() {
    LocalizationManager::Instance().onLanguageChanged.add(this, &LocalizationImage::refresh);
    refresh();
}

void LocalizationImage::onDestroy() {
    LocalizationManager::Instance().onLanguageChanged.remove(this, &LocalizationImage::refresh);
}

void LocalizationImage::refresh() {
    Image* image = gameObject().getComponent<Image>();
    if (!image)
        return;
    image->setSprite(LocalizationManager::Instance().getLocalizeSprite(key));
    // Comes after setSprite, because the size is taken from the sprite just set.
    image->setNativeSize();
}

}  // namespace gs
