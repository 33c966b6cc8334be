/*
 * Loads scenes through SceneManager inside a live Engine and checks what the World holds before
 * and after a frame. A successful load call leaves the switch to the next engine.frame, so
 * expectations on either side of that call differ on purpose. Ref handles taken before a switch
 * act as probes, since they test false once their object is destroyed. Refused loads are checked
 * by the return value, the captured error lines and a scene that stays as it was.
 */
#include "DataTestSupport.h"

#include "platform/data/SceneManager.h"

using namespace gs;
using namespace gs::test;

namespace {

class SceneManagerTest : public DataTest {};

constexpr double kFrame = 1.0 / 60;

Shooter* shooterOf(GameObject* o) {
    return o ? o->getComponent<Shooter>() : nullptr;
}

// Reports destruction through a bool owned by the test, which can still be read after the object
// is gone. The pointer must be set before destruction, because onDestroy writes through it
// unchecked.
class DestroyFlag : public Behaviour {
    GS_COMPONENT(DestroyFlag)
public:
    bool* out = nullptr;
    void onDestroy() override { *out = true; }
};

// Counts the scene-loaded notifications and checks what they see when they fire.
struct LoadWatch {
    std::vector<std::string> names;
    bool sceneCreatedFirst = true;

    explicit LoadWatch(World& world) {
        // The handler keeps this and a reference to the world, so a watch must stay at one address
        // and live through the frames that may finish a load.
        world.sceneLoaded.add([this, &world](const std::string& name) {
            names.push_back(name);
            Scene& scene = world.activeScene();
            for (size_t i = 0; i < scene.rootCount(); ++i)
                for (Shooter* s : scene.root(i).getComponentsInChildren<Shooter>(true))
                    if (s->gameObject().activeInHierarchy() && !s->isCreated())
                        sceneCreatedFirst = false;
        });
    }
};

TEST_F(SceneManagerTest, BuildListComesFromScenesJson) {
    EXPECT_EQ(SceneManager::buildList(), (std::vector<std::string>{"Arena", "Hangar", "Broken"}));
    EXPECT_TRUE(SceneManager::inBuildList("Hangar"));
    EXPECT_FALSE(SceneManager::inBuildList("hangar"));
}

TEST_F(SceneManagerTest, LoadReplacesOrdinaryObjectsAndKeepsKeptOnes) {
    Engine engine;
    World& world = engine.world();
    LoadWatch watch(world);
    Ref<GameObject> ordinary = GameObject::create("Ordinary");
    bool ordinaryDestroyed = false;
    ordinary->addComponent<DestroyFlag>()->out = &ordinaryDestroyed;
    Ref<GameObject> persistent = GameObject::create("Persistent");
    persistent->keepAcrossScenes();

    ASSERT_TRUE(SceneManager::loadScene("Arena"));
    EXPECT_TRUE(ordinary) << "the load waits for the end of the frame";
    EXPECT_EQ(SceneManager::activeSceneName(), "");
    engine.frame(kFrame);

    EXPECT_FALSE(ordinary);
    EXPECT_TRUE(ordinaryDestroyed);
    EXPECT_TRUE(persistent);
    EXPECT_EQ(SceneManager::activeSceneName(), "Arena");
    EXPECT_EQ(watch.names, (std::vector<std::string>{"Arena"}));
    EXPECT_TRUE(watch.sceneCreatedFirst) << "the notification comes after onCreate";
    Ref<GameObject> player = world.findByPath("Player");
    // Keeper comes from the Arena file but is found in the kept scene, which is why it survives
    // the later switch to Hangar.
    Ref<GameObject> keeper = world.keptScene().findRoot("Keeper");
    // Both must exist now, or the later check that player is gone would pass on a handle that was
    // empty from the start.
    ASSERT_TRUE(player && keeper);

    engine.frame(kFrame);
    EXPECT_TRUE(shooterOf(player.get()) && shooterOf(player.get())->isStarted());
    ASSERT_TRUE(SceneManager::loadScene("Hangar"));
    // The first frame switches scenes; the second would expose a load that runs twice, as names
    // must still hold two entries.
    engine.frame(kFrame);
    engine.frame(kFrame);
    EXPECT_FALSE(player);
    EXPECT_TRUE(keeper) << "kept by the scene file";
    EXPECT_TRUE(persistent);
    EXPECT_TRUE(world.findByPath("Hangar"));
    EXPECT_EQ(watch.names, (std::vector<std::string>{"Arena", "Hangar"}));
}

TEST_F(SceneManagerTest, ReloadBuildsTheActiveSceneAfresh) {
    Engine engine;
    LoadWatch watch(engine.world());
    ASSERT_TRUE(SceneManager::loadScene("Hangar"));
    engine.frame(kFrame);
    Ref<GameObject> hangar = engine.world().findByPath("Hangar");
    ASSERT_TRUE(hangar);
    ASSERT_TRUE(SceneManager::reloadActiveScene());
    engine.frame(kFrame);
    // The path finds a Hangar again, but the old handle is dead, so the object was rebuilt and not
    // reused.
    EXPECT_FALSE(hangar);
    EXPECT_TRUE(engine.world().findByPath("Hangar"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Hangar");
    EXPECT_EQ(watch.names, (std::vector<std::string>{"Hangar", "Hangar"}));
}

TEST_F(SceneManagerTest, SceneOutsideTheBuildListIsRefused) {
    Engine engine;
    LoadWatch watch(engine.world());
    ASSERT_TRUE(SceneManager::loadScene("Hangar"));
    engine.frame(kFrame);
    Ref<GameObject> hangar = engine.world().findByPath("Hangar");

    log::Capture capture;
    // The second name would lead to an existing file if joined to the scene folder, yet it is
    // refused because it is compared with the list as written.
    for (const char* name : {"Nowhere", "../scenes/Hangar", "Templates/Bullet"})
        EXPECT_FALSE(SceneManager::loadScene(name));
    EXPECT_FALSE(engine.world().sceneLoadPending());
    engine.frame(kFrame);
    EXPECT_EQ(errorLines(capture),
              (std::vector<std::string>{
                  "scene load refused: 'Nowhere' is not in the build list",
                  "scene load refused: '../scenes/Hangar' is not in the build list",
                  "scene load refused: 'Templates/Bullet' is not in the build list"}));
    EXPECT_TRUE(hangar);
    EXPECT_EQ(SceneManager::activeSceneName(), "Hangar");
    EXPECT_EQ(watch.names.size(), 1u);
}

TEST_F(SceneManagerTest, SceneFileThatFailsIsRefusedAndTheCurrentSceneStays) {
    // "Broken" has a dangling reference; "Hangar" is in the list but its file is missing in
    // the second case.
    struct Case {
        const char* what;
        bool removeHangar;
        const char* scene;
        std::string line;
    };
    const Case cases[] = {
        {"invalid file", false, "Broken",
         "scene load failed: resources/scenes/Broken.json: object 'Door' component 'Shooter' "
         "field 'target': dangling reference to id 2"},
        {"missing file", true, "Hangar",
         "scene load failed: resources/scenes/Hangar.json: file not found"},
    };
    // Taken before the loop because setRoot changes what root() returns; the second round would
    // otherwise copy from the folder removed by the first.
    const std::filesystem::path fixture = Resources::root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char pattern[] = "/tmp/gunsight-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        std::filesystem::path root(pattern);
        std::filesystem::copy(fixture, root, std::filesystem::copy_options::recursive);
        Resources::setRoot(root);
        {
            // The inner block ends the engine's life before its resource folder is removed.
            Engine engine;
            LoadWatch watch(engine.world());
            ASSERT_TRUE(SceneManager::loadScene("Arena"));
            engine.frame(kFrame);
            Ref<GameObject> player = engine.world().findByPath("Player");
            ASSERT_TRUE(player);
            // Hangar is still in the build list, so the call passes that check and fails on the
            // file itself.
            if (c.removeHangar)
                std::filesystem::remove(root / "scenes/Hangar.json");

            log::Capture capture;
            // The failure is known at the call, before a frame runs, so nothing is left pending
            // and the current scene is not torn down.
            EXPECT_FALSE(SceneManager::loadScene(c.scene));
            EXPECT_FALSE(engine.world().sceneLoadPending());
            engine.frame(kFrame);
            EXPECT_EQ(errorLines(capture), (std::vector<std::string>{c.line}));
            EXPECT_TRUE(player) << "the scene being played stays";
            EXPECT_EQ(SceneManager::activeSceneName(), "Arena");
            EXPECT_EQ(watch.names, (std::vector<std::string>{"Arena"}));
        }
        std::filesystem::remove_all(root);
    }
}

TEST_F(SceneManagerTest, MissingOrMalformedBuildListRefusesEveryScene) {
    struct Case {
        const char* what;
        const char* list;  // null: no scenes.json
        std::string line;
    };
    // In the last case Hangar is a valid entry, but one bad name beside it spoils the whole list.
    const Case cases[] = {
        {"missing", nullptr, "scene list failed: resources/scenes.json: file not found"},
        {"not a list", R"({"scenes": ["Hangar"]})",
         "scene list failed: resources/scenes.json: expected a list of scene names"},
        {"a name that is no path", R"(["Hangar", "../Hangar"])",
         "scene list failed: resources/scenes.json: expected a list of scene names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char pattern[] = "/tmp/gunsight-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        writeFile(std::filesystem::path(pattern) / "scenes/Hangar.json", R"({"objects": []})");
        if (c.list)
            writeFile(std::filesystem::path(pattern) / "scenes.json", c.list);
        Resources::setRoot(pattern);
        Engine engine;
        // Starts after the engine is built, so both expected lines, first the list failure and
        // then the refusal, stem from the loadScene call.
        log::Capture capture;
        EXPECT_FALSE(SceneManager::loadScene("Hangar"));
        EXPECT_EQ(errorLines(capture),
                  (std::vector<std::string>{
                      c.line, "scene load refused: 'Hangar' is not in the build list"}));
        std::filesystem::remove_all(pattern);
    }
}

}  // namespace
