// An empty window with the GL context the game asks for (ES 3.0, else 3.3 core; double
// buffered, 24-bit depth, 8-bit stencil, RGBA8), cleared and presented at 60 frames a second:
// what any game on this driver holds and spends before it draws anything. After --seconds it
// prints the process's resident set and the time from the process's start to its first
// presented frame, the floor beside `gunsight --stats`. With --triangle it also draws one
// small triangle through a minimal shader each frame: the floor of drawing anything at all,
// since a software driver brings in its shader compiler and code generator (and the memory
// they hold) only once a shader is compiled and drawn with.
//
//   bench_bare_window [--seconds S] [--screen WxH] [--triangle]
//
// Run it as the game is measured, e.g. under xvfb-run -a -s "-screen 0 1280x720x24".

#include "platform/app/GlContext.h"
#include "platform/app/ProcessStart.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

namespace {

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// One triangle in the middle of the window, its corners made up in the vertex shader.
struct Triangle {
    using DrawArrays = void (*)(unsigned, int, int);
    DrawArrays draw = nullptr;

    static Triangle build() {
        using CreateShader = unsigned (*)(unsigned);
        using ShaderSource = void (*)(unsigned, int, const char* const*, const int*);
        using Unsigned = void (*)(unsigned);
        using CreateProgram = unsigned (*)();
        using Attach = void (*)(unsigned, unsigned);
        using GetProgramiv = void (*)(unsigned, unsigned, int*);
        using GenVertexArrays = void (*)(int, unsigned*);
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        auto createShader = reinterpret_cast<CreateShader>(get("glCreateShader"));
        auto shaderSource = reinterpret_cast<ShaderSource>(get("glShaderSource"));
        auto compileShader = reinterpret_cast<Unsigned>(get("glCompileShader"));
        auto createProgram = reinterpret_cast<CreateProgram>(get("glCreateProgram"));
        auto attachShader = reinterpret_cast<Attach>(get("glAttachShader"));
        auto linkProgram = reinterpret_cast<Unsigned>(get("glLinkProgram"));
        auto getProgramiv = reinterpret_cast<GetProgramiv>(get("glGetProgramiv"));
        auto useProgram = reinterpret_cast<Unsigned>(get("glUseProgram"));
        auto genVertexArrays = reinterpret_cast<GenVertexArrays>(get("glGenVertexArrays"));
        auto bindVertexArray = reinterpret_cast<Unsigned>(get("glBindVertexArray"));
        auto drawArrays = reinterpret_cast<DrawArrays>(get("glDrawArrays"));
        if (!createShader || !shaderSource || !compileShader || !createProgram || !attachShader ||
            !linkProgram || !getProgramiv || !useProgram || !genVertexArrays || !bindVertexArray ||
            !drawArrays)
            return {};
        const char* vertex =
            "#version 300 es\n"
            "void main() {\n"
            "    vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2)) - 0.5;\n"
            "    gl_Position = vec4(corner * 0.5, 0.0, 1.0);\n"
            "}\n";
        const char* fragment =
            "#version 300 es\n"
            "precision mediump float;\n"
            "out vec4 colour;\n"
            "void main() { colour = vec4(0.9, 0.6, 0.2, 1.0); }\n";
        constexpr unsigned kVertexShader = 0x8B31, kFragmentShader = 0x8B30, kLinkStatus = 0x8B82;
        const unsigned program = createProgram();
        for (auto [stage, source] :
             {std::pair{kVertexShader, vertex}, std::pair{kFragmentShader, fragment}}) {
            const unsigned shader = createShader(stage);
            shaderSource(shader, 1, &source, nullptr);
            compileShader(shader);
            attachShader(program, shader);
        }
        linkProgram(program);
        int linked = 0;
        getProgramiv(program, kLinkStatus, &linked);
        if (!linked)
            return {};
        useProgram(program);
        unsigned vertexArray = 0;
        genVertexArrays(1, &vertexArray);
        bindVertexArray(vertexArray);
        return {drawArrays};
    }
};

int usage() {
    std::fprintf(stderr, "usage: bench_bare_window [--seconds S] [--screen WxH] [--triangle]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int width = 1280, height = 720;
    bool triangle = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--triangle") {
            triangle = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        if (arg == "--seconds") {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end || !(seconds >= 0))
                return usage();
        } else if (arg == "--screen") {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                return usage();
        } else {
            return usage();
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    const char* kindName = "";
    for (const gs::ContextKind& kind : gs::kContexts) {
        gs::requestContext(kind);
        window =
            SDL_CreateWindow("Gunsight bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window)
            continue;
        context = SDL_GL_CreateContext(window);
        if (context) {
            kindName = kind.name;
            break;
        }
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!context) {
        std::fprintf(stderr, "bench_bare_window: no GL context: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    constexpr unsigned kColorDepthStencil = 0x4000 | 0x0100 | 0x0400;
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear) {
        std::fprintf(stderr, "bench_bare_window: the driver has no glClear\n");
        return 1;
    }

    const Triangle drawn = triangle ? Triangle::build() : Triangle{};
    if (triangle && !drawn.draw) {
        std::fprintf(stderr, "bench_bare_window: the triangle's shader does not build\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto period = std::chrono::duration<double>(1.0 / 60);
    double firstSwapMs = -1;
    long frames = 0;
    for (bool open = true; open;) {
        const auto frameStart = Clock::now();
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT)
                open = false;
        clearColor(0.1f, 0.1f, 0.1f, 1);
        clear(kColorDepthStencil);
        if (drawn.draw)
            drawn.draw(0x0004, 0, 3);  // GL_TRIANGLES
        SDL_GL_SwapWindow(window);
        if (firstSwapMs < 0)
            firstSwapMs = gs::msSinceProcessStart();
        ++frames;
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds)
            break;
        std::this_thread::sleep_until(frameStart +
                                      std::chrono::duration_cast<Clock::duration>(period));
    }
    std::printf(
        "bare window %dx%d (%s, %s)%s: %ld frames; first frame presented %.1f ms after the process "
        "started; resident %ld kB, peak %ld kB\n",
        width, height, kindName, SDL_GetCurrentVideoDriver(), triangle ? " with a triangle" : "",
        frames, firstSwapMs, statusKb("VmRSS:"), statusKb("VmHWM:"));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
