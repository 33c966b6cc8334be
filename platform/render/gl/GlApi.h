#pragma once

// The GL entry points: libepoxy on the desktop, which finds GL 3.3 core or OpenGL ES 3 at run
// time, and the browser's WebGL2 (OpenGL ES 3.0) under emscripten, which links them directly.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace gs {

// glReleaseShaderCompiler is there on OpenGL ES, and on desktop GL from 4.1 or with
// ARB_ES2_compatibility.
inline bool glCanReleaseShaderCompiler() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return !epoxy_is_desktop_gl() || epoxy_gl_version() >= 41 ||
           epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
#endif
}

}  // namespace gs
