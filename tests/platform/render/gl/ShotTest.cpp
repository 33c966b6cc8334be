// `gunsight shot` end to end: a fixture scene rendered headless to a PNG, read back and
// checked where the camera puts things.

#include "GlTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gs;
using namespace gs::test;

namespace {

constexpr int kWidth = 320, kHeight = 200;

struct Shot {
    int exitCode = -1;
    std::string output;
    std::shared_ptr<Texture> image;
};

// Runs the binary through the shell, which is what makes the leading environment assignment and
// the redirection work, and gathers everything the tests look at before the directory goes. The
// directory is named after the process id, so test processes running side by side keep apart,
// while calls within one process share the path and must follow one another.
Shot runShot(const std::string& args) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("gunsight-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto png = dir / "frame.png", log = dir / "log.txt";
    // With no earlier frame left in place, a run that writes nothing cannot be taken for one that
    // drew.
    std::filesystem::remove(png);
    const std::string cmd = std::string("GUNSIGHT_RESOURCES=") + GUNSIGHT_RENDER_FIXTURES + " " +
                            GUNSIGHT_BINARY + " shot " + args + " --data-dir " +
                            (dir / "data").string() + " --out " + png.string() + " >" +
                            log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    Shot s;
    // std::system gives a wait status, not the exit code itself, so it has to be unpacked. A run
    // ended by a signal has no exit code and counts as -1, which the tests see as a failure.
    s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    s.output = text.str();
    s.image = Texture::decodePng(png);
    std::filesystem::remove_all(dir);
    return s;
}

// Takes a projected point as it comes: the fraction is cut off and y counts up from the bottom
// row. Red sits in the top byte, so 0xFF8000FF reads as r 255, g 128, b 0, a 255.
Color32 pixel(const Texture& t, Vec3 screen) {
    const uint32_t p = t.pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    return {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

TEST(ShotTest, FixtureFrameShowsSkyGroundAndBlockWhereTheCameraProjectsThem) {
    const Shot shot = runShot("--scene RenderFixture --seconds 0.5 --screen 320x200");
    ASSERT_EQ(shot.exitCode, 0) << shot.output;
    ASSERT_TRUE(shot.image) << shot.output;
    ASSERT_EQ(shot.image->width(), kWidth);
    ASSERT_EQ(shot.image->height(), kHeight);

    // The fixture's camera, projected the way the game projects markers.
    Engine engine;
    // worldToScreenPoint must work in the shot's own size for its results to be pixels of the
    // image. The size is static and outlives this test, so it is changed again once the points are
    // taken.
    Screen::setSize(kWidth, kHeight);
    GameObject* o = engine.world().createObject("Camera");
    o->transform().setPosition({0, 2, 0});
    Camera* cam = o->addComponent<Camera>();

    const Vec3 sky = cam->worldToScreenPoint({20, 20, 100});
    const Vec3 ground = cam->worldToScreenPoint({-10, 0, 30});
    const Vec3 block = cam->worldToScreenPoint({6, 2, 20});
    // Three units to the right of the block's point at the same height and depth, so a block drawn
    // too wide or a frame that is red all over fails.
    const Vec3 besideBlock = cam->worldToScreenPoint({9, 2, 20});
    Screen::setSize(1280, 720);

    EXPECT_TRUE(bluish(pixel(*shot.image, sky))) << describe(pixel(*shot.image, sky));
    EXPECT_TRUE(greenish(pixel(*shot.image, ground))) << describe(pixel(*shot.image, ground));
    EXPECT_TRUE(reddish(pixel(*shot.image, block))) << describe(pixel(*shot.image, block));
    EXPECT_FALSE(reddish(pixel(*shot.image, besideBlock)));
}

// The image is 200 high and y counts up, so y 150 is 50 pixels below the top, inside both images'
// 20..80. Of the three samples x 90 lies in the overlap, x 40 only in the blue image and x 140
// only in the yellow one.
TEST(ShotTest, UiImageOnTheHigherSortingOrderCoversTheLowerOne) {
    const Shot shot = runShot("--scene RenderFixture --seconds 0 --screen 320x200");
    ASSERT_EQ(shot.exitCode, 0) << shot.output;
    ASSERT_TRUE(shot.image) << shot.output;
    // The back canvas (order 1, listed last in the file) has blue at x 20..120, the front one
    // (order 5) yellow at x 60..160, both 20..80 pixels below the top.
    EXPECT_TRUE(yellowish(pixel(*shot.image, {90, 150, 0})))
        << describe(pixel(*shot.image, {90, 150, 0}));
    EXPECT_TRUE(bluish(pixel(*shot.image, {40, 150, 0})))
        << describe(pixel(*shot.image, {40, 150, 0}));
    EXPECT_TRUE(yellowish(pixel(*shot.image, {140, 150, 0})));
}

TEST(ShotTest, RefusesUnknownScenesAndBadArguments) {
    EXPECT_NE(runShot("--scene NoSuchScene --seconds 0").exitCode, 0);
    EXPECT_NE(runShot("--scene RenderFixture --screen 0x10").exitCode, 0);
}

}  // namespace
