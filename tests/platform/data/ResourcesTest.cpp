/*
 * Checks which resource paths are accepted, how files are found by path and extension, where the
 * root comes from and when loaded assets are shared. Paths are relative to the root and carry no
 * extension; one that breaks the rules is refused with a log line before anything is read. Loaded
 * assets are cached by kind and path, and failures are tried again.
 */
#include "DataTestSupport.h"

#include <cstdlib>

using namespace gs;
using namespace gs::test;

namespace {

class ResourcesTest : public DataTest {};

TEST_F(ResourcesTest, PathsStayInsideTheResourcesFolder) {
    struct Case {
        std::string path;
        bool valid;
    };
    // The last row gives its length, 16, because the text holds a null character: 10 characters,
    // the null and 5 more. Without the length the string would end at "Audio/shot" and be a valid
    // path.
    const Case cases[] = {
        {"EnemyPlane/FlyEnemyBULLET", true},
        {"Localization/Text/English", true},
        {"scenes", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"Audio/../../secret", false},
        {"Audio/..", false},
        {"./Audio/shot", false},
        {"Audio//shot", false},
        {"Audio/shot/", false},
        {"Audio\\shot", false},
        {std::string("Audio/shot\0.json", 16), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resources::isValidPath(c.path), c.valid) << Resources::printable(c.path);
}

TEST_F(ResourcesTest, ReadsByPathAndExtension) {
    EXPECT_TRUE(Resources::exists("Sprites/ship", "txt"));
    EXPECT_FALSE(Resources::exists("Sprites/ship", "png"));
    EXPECT_EQ(Resources::readText("Sprites/ship", "txt"), "ship pixels");
    EXPECT_EQ(Resources::readText("Sprites/none", "txt"), std::nullopt);

    // Extensions are tried in turn: there is no ship.png, so the txt file is found.
    auto file = Resources::filePath("Sprites/ship", {"png", "txt"});
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, fixtureResources() / "Sprites/ship.txt");
    EXPECT_EQ(Resources::filePath("Sprites/ship", {"png", "ogg"}), std::nullopt);
}

TEST_F(ResourcesTest, RefusedPathsAreLoggedAndReadNothing) {
    // A file outside the resources folder that a climbing path would reach.
    log::Capture capture;
    // This path leaves the folder and comes back to a file that exists, so only the check on the
    // path itself can make the read fail.
    EXPECT_FALSE(Resources::exists("../resources/Sprites/ship", "txt"));
    EXPECT_EQ(Resources::readText("../resources/Sprites/ship", "txt"), std::nullopt);
    EXPECT_EQ(Resources::filePath("/etc/hostname", {"txt"}), std::nullopt);
    // The extension is checked as well, which makes four refusals.
    EXPECT_EQ(Resources::readText("Sprites/ship", "../txt"), std::nullopt);
    EXPECT_EQ(capture.count("resource path refused: "), 4u);
}

TEST_F(ResourcesTest, HostRootWinsOverEnvironmentOverBuildDefault) {
    EXPECT_EQ(Resources::root(), fixtureResources());

    const char* before = std::getenv("GUNSIGHT_RESOURCES");
    // Copied because setenv() may invalidate the pointer from getenv().
    std::string saved = before ? before : "";
    // An empty root hands the choice to the environment variable, and without that to the build's
    // default.
    Resources::setRoot({});
    setenv("GUNSIGHT_RESOURCES", "/tmp/elsewhere", 1);
    EXPECT_EQ(Resources::root(), "/tmp/elsewhere");
    unsetenv("GUNSIGHT_RESOURCES");
    EXPECT_EQ(Resources::root(), GUNSIGHT_RESOURCES_DIR);
    if (before)
        setenv("GUNSIGHT_RESOURCES", saved.c_str(), 1);
}

TEST_F(ResourcesTest, AssetsLoadOncePerKindAndPath) {
    int calls = 0;
    Assets::registerKind("counted", [&](const std::string& path) -> std::shared_ptr<void> {
        ++calls;
        return path == "Sprites/none" ? nullptr : std::make_shared<std::string>(path);
    });
    auto a = Assets::load("counted", "Sprites/ship");
    auto b = Assets::load("counted", "Sprites/ship");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(calls, 1);

    log::Capture capture;
    // Each failed load runs the loader again, taking the count from 1 to 3.
    EXPECT_EQ(Assets::load("counted", "Sprites/none"), nullptr);
    EXPECT_EQ(Assets::load("counted", "Sprites/none"), nullptr);
    EXPECT_EQ(calls, 3) << "failures are not cached: the file may appear later";
    EXPECT_EQ(Assets::load("unheard", "Sprites/ship"), nullptr);
    EXPECT_EQ(Assets::load("counted", "../Sprites/ship"), nullptr);
    EXPECT_EQ(calls, 3) << "a refused path never reaches the loader";
    EXPECT_EQ(
        errorLines(capture),
        (std::vector<std::string>{"asset load failed: cannot load counted 'Sprites/none'",
                                  "asset load failed: cannot load counted 'Sprites/none'",
                                  "asset load failed: no loader for asset kind 'unheard'",
                                  "asset load failed: '../Sprites/ship' is not a resource path"}));

    // A new loader for the kind starts from an empty cache.
    Assets::registerKind("counted", [&](const std::string&) -> std::shared_ptr<void> {
        ++calls;
        return std::make_shared<int>(1);
    });
    // a still holds the old object, so a different pointer proves that the new loader ran.
    EXPECT_NE(Assets::load("counted", "Sprites/ship"), a);
    EXPECT_EQ(calls, 4);
}

TEST_F(ResourcesTest, TypedAssetsCarryTheirPath) {
    Asset<TestSprite> sprite = Assets::load<TestSprite>("Sprites/ship");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite.path, "Sprites/ship");
    EXPECT_EQ(sprite->source, "ship pixels");
}

}  // namespace
