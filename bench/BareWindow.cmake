# The floor for the game's memory and start figures: an empty window with the game's GL context,
# on the same driver. A program of its own rather than a benchmark case, since what it measures
# is the process as a whole.
find_package(SDL2 REQUIRED CONFIG)
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
target_link_libraries(bench_bare_window PRIVATE SDL2::SDL2)
# It shares the game's choice of context and its start clock, both header-only, and links
# nothing of the game.
target_include_directories(bench_bare_window PRIVATE ${PROJECT_SOURCE_DIR})
