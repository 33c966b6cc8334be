/*
 * Adds AudioSource to the component registry when registerAudioComponents() is called.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/data/ComponentRegistry.h"

namespace gs {

void registerAudioComponents() {
    ComponentRegistry::add<AudioSource>();
}

}  // namespace gs
