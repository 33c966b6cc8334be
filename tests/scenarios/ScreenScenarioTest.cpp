// A phone turned in the middle of a game, as the window or a script turns it: the frame takes
// the screen's new shape, and the layout follows it (the layout check holds the rectangles).

#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

using namespace scenario;

namespace {

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> pngSize(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    unsigned char head[24] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    auto word = [&](int at) {
        return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 |
               uint32_t{head[at + 2]} << 8 | uint32_t{head[at + 3]};
    };
    return {word(16), word(20)};
}

TEST(ScreenScenario, AShotTakesTheShapeTheScreenWasTurnedTo) {
    auto dir = tempDir("turned");
    std::ofstream(dir / "turn.txt") << "1 back\n2 screen 640 360\n";
    const std::string common =
        " --scene GameLand --seconds 3 --unscaled --dpi 320 --safe-area "
        "0,40,0,20 --data-dir " +
        (dir / "data").string();
    ASSERT_EQ(run("shot --screen 360x640 --input " + (dir / "turn.txt").string() + " --out " +
                      (dir / "turned.png").string() + common,
                  dir / "turned.log"),
              0)
        << readFile(dir / "turned.log");
    EXPECT_EQ(pngSize(dir / "turned.png"), (std::pair<uint32_t, uint32_t>{640, 360}));
    ASSERT_EQ(run("shot --screen 360x640 --out " + (dir / "upright.png").string() + common,
                  dir / "upright.log"),
              0)
        << readFile(dir / "upright.log");
    EXPECT_EQ(pngSize(dir / "upright.png"), (std::pair<uint32_t, uint32_t>{360, 640}));
    std::filesystem::remove_all(dir);
}

}  // namespace
