#pragma once

// The GL contexts the game asks for, in order of preference, and the attributes it asks for
// with each. The bare-window benchmark asks for the same ones, so the floor it measures is
// the game's own.

#include <SDL2/SDL.h>

namespace gs {

struct ContextKind {
    int profile, major, minor;
    bool es;
    const char* name;
};

// Phones have ES 3.0, and so has Mesa on the desktop; a desktop driver without it still has
// 3.3 core, where the same shaders compile.
inline constexpr ContextKind kContexts[] = {
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true, "ES 3.0"},
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false, "3.3 core"},
};

// Sets the attributes for a window and context of this kind; a window is made for them, so
// each kind tried needs a window of its own.
inline void requestContext(const ContextKind& kind) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

}  // namespace gs
