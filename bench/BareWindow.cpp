// An empty window with the GL context the game asks for (ES 3.0, else 3.3 core; double
// buffered, 24-bit depth, 8-bit stencil, RGBA8), cleared and presented at 60 frames a second:
// what any game on this driver holds and spends before it draws anything. After --seconds it
// prints the process's resident set and the time from the process's start to its first
// presented frame, the floor beside `gunsight --stats`.
//
//   bench_bare_window [--seconds S] [--screen WxH]
//
// Run it as the game is measured, e.g. under xvfb-run -a -s "-screen 0 1280x720x24".

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (its start is kept in clock ticks since
// boot, field 22 of /proc/self/stat), or negative where it does not say.
double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field;)
        ++i;
    unsigned long long ticks = 0;
    if (!(rest >> ticks))
        return -1;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - ticks / hz) * 1000;
}

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

int usage() {
    std::fprintf(stderr, "usage: bench_bare_window [--seconds S] [--screen WxH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int width = 1280, height = 720;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
    struct Kind {
        int profile, major, minor;
    };
    const Kind kinds[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}};
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    const char* kindName = "";
    for (const Kind& kind : kinds) {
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
        window =
            SDL_CreateWindow("Gunsight bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window)
            continue;
        context = SDL_GL_CreateContext(window);
        if (context) {
            kindName = kind.profile == SDL_GL_CONTEXT_PROFILE_ES ? "ES 3.0" : "3.3 core";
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
        SDL_GL_SwapWindow(window);
        if (firstSwapMs < 0)
            firstSwapMs = msSinceProcessStart();
        ++frames;
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds)
            break;
        std::this_thread::sleep_until(frameStart +
                                      std::chrono::duration_cast<Clock::duration>(period));
    }
    std::printf(
        "bare window %dx%d (%s, %s): %ld frames; first frame presented %.1f ms after the process "
        "started; resident %ld kB, peak %ld kB\n",
        width, height, kindName, SDL_GetCurrentVideoDriver(), frames, firstSwapMs,
        statusKb("VmRSS:"), statusKb("VmHWM:"));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
