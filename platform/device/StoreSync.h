#pragma once

// Where the settings store's file lives in memory until it is copied out (the browser, whose
// files are kept in IndexedDB), every change asks for that copy. On the desktop the file is the
// disk, and nothing needs doing.

namespace gs {

#ifdef __EMSCRIPTEN__
// Starts copying the page's files to IndexedDB after this frame's work, unless a copy is already
// on its way (then one more follows it).
void persistStoreSoon();
#else
inline void persistStoreSoon() {}
#endif

}  // namespace gs
