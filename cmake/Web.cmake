# The browser build (the web preset, under Debian's emscripten). The C libraries come from
# scripts/web-libs, built for wasm into GUNSIGHT_WEB_PREFIX; the header-only ones are the host's
# Debian headers linked into that prefix. Their package files on the host name host paths and
# compiled host libraries, so the few the tree asks for by name are answered here instead.

set(GUNSIGHT_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "The wasm libraries of the browser build (scripts/web-libs)")
if(NOT EXISTS "${GUNSIGHT_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "No wasm libraries in ${GUNSIGHT_WEB_PREFIX}: run scripts/deps --web")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${GUNSIGHT_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${GUNSIGHT_WEB_PREFIX}")
# Emscripten's sysroot carries a stub SDL2 package that turns on its downloading port.
set(SDL2_DIR "${GUNSIGHT_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)

set(gs_web_config "${PROJECT_BINARY_DIR}/web-config")
function(gs_web_package name body)
    file(WRITE "${gs_web_config}/${name}/${name}Config.cmake" "${body}")
    set(${name}_DIR "${gs_web_config}/${name}" CACHE PATH "" FORCE)
endfunction()
gs_web_package(nlohmann_json "
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${GUNSIGHT_WEB_PREFIX}/include)
endif()")
# spdlog and fmt as headers only: no compiled library of either is built for wasm.
gs_web_package(spdlog "
if(NOT TARGET spdlog::spdlog)
    add_library(spdlog::spdlog INTERFACE IMPORTED)
    target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${GUNSIGHT_WEB_PREFIX}/include)
    target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
endif()")
gs_web_package(CLI11 "
if(NOT TARGET CLI11::CLI11)
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${GUNSIGHT_WEB_PREFIX}/include)
endif()")

# The wasm builds are static libraries, whose packages name their targets "-static" only.
find_package(SDL2 REQUIRED CONFIG)
foreach(lib SDL2_mixer SDL2_ttf)
    find_package(${lib} REQUIRED CONFIG)
    if(NOT TARGET ${lib}::${lib})
        add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
    endif()
endforeach()

# Its libc++ has coroutines as <experimental/coroutine> only (platform/core/Portable.h), which
# clang 14 accepts with a notice that a later release will not.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Parsing reports bad input by exceptions (JSON, the command line); the browser's own wasm
# exceptions keep the code that never throws as fast as without them.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The page's files are packed into gunsight.data at these paths (gunsight/CMakeLists.txt).
set(GUNSIGHT_RESOURCES_DIR "/resources" CACHE PATH "Resources folder inside the page's files" FORCE)
