/*
 * Plays the shared button sound on every click.
 */
#include "ui/ButtonSound.h"

#include "services/SoundManager.h"

namespace gs {

void ButtonSound::OnClick() {
    SoundManager::Instance().playSound(SoundManager::Sound::button);
}

}  // namespace gs
