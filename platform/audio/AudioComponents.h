#pragma once

namespace gs {

// Makes the audio component types known to scene and template files.
void registerAudioComponents();

}  // namespace gs
