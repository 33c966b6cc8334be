/*
 * Loads scene and template files through the real loader and checks the objects that come out,
 * then goes the other way and writes a scene back to JSON. Small helpers find Shooters, compare
 * JSON with some slack and build test files around one set of fields. The good cases mostly use
 * the Arena scene; the bad ones are rows of a table, each written to a temporary resource folder
 * and loaded in a fresh engine. A failed load must leave one error line and no object behind.
 */
#include "DataTestSupport.h"

#include "platform/data/JsonFieldReader.h"
#include "platform/data/JsonFieldWriter.h"
#include "platform/data/SceneWriter.h"
#include "tests/support/DeepJson.h"

#include <cmath>
#include <cstdlib>

using namespace gs;
using namespace gs::test;
using nlohmann::json;

namespace {

class SceneFileTest : public DataTest {};

// Passes a null object through as a null Shooter, so a lookup by path can be wrapped without a
// check in between.
Shooter* shooterOf(GameObject* o) {
    return o ? o->getComponent<Shooter>() : nullptr;
}

// Numbers within float noise (Euler angles go through a quaternion), everything else equal.
bool sameData(const json& a, const json& b) {
    // Comes before the type check because an integer and a float are different JSON types: 3 and
    // 3.0 have to match here, and so do 90 and 89.9995.
    if (a.is_number() && b.is_number())
        return std::fabs(a.get<double>() - b.get<double>()) < 1e-3;
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameData(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_object()) {
        // One direction is enough: the sizes are already equal, so if each key of a is found in b,
        // b cannot hold an extra one.
        for (const auto& [key, v] : a.items())
            if (!b.contains(key) || !sameData(v, b[key]))
                return false;
        return true;
    }
    return a == b;
}

TEST_F(SceneFileTest, SceneFileLoadsEveryKindOfField) {
    Engine engine;
    World& world = engine.world();
    // The file fills two scenes: objects kept across scenes go to keptScene and the others to the
    // active one, which is why Keeper is looked up separately at the end.
    ASSERT_TRUE(SceneLoader::loadInto(world, "scenes/Arena"));

    GameObject* player = world.findByPath("Player");
    GameObject* gun = world.findByPath("Player/Gun");
    GameObject* target = world.activeScene().findRoot("Target");
    ASSERT_TRUE(player && gun && target);
    EXPECT_EQ(world.activeScene().rootCount(), 3u) << "Player, Target, Spawner; Keeper is kept";
    EXPECT_EQ(player->layer(), 8);
    EXPECT_EQ(gun->layer(), 9);
    EXPECT_EQ(target->layer(), 0);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(nearlyEqual(player->transform().localPosition(), {0, 2, -5}));
    EXPECT_TRUE(nearlyEqual(player->transform().localEulerAngles(), {10, 90, 0}));
    EXPECT_TRUE(nearlyEqual(player->transform().localScale(), {2, 2, 2}));
    EXPECT_TRUE(nearlyEqual(gun->transform().localPosition(), {0.5f, 0, 1}));
    EXPECT_TRUE(nearlyEqual(target->transform().localScale(), {1, 1, 1}));

    Shooter* s = shooterOf(player);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->speed, 42.5f);
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(s->tag, "hero");
    EXPECT_TRUE(s->armed);
    EXPECT_EQ(s->aim, Vec2(0.5f, 0.25f));
    EXPECT_EQ(s->offset, Vec3(1, 2, 3));
    EXPECT_EQ(s->tint, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(s->mode, Mode::Chase);
    // References are compared as pointers: the ids of the file must have become the very objects
    // found by path above.
    EXPECT_EQ(s->target.get(), target);
    EXPECT_EQ(s->peer.get(), shooterOf(gun));
    EXPECT_EQ(s->waypoints, (std::vector<Vec3>{{0, 0, 1}, {0, 0, 2}}));
    EXPECT_EQ(s->stats.lives, 5);
    EXPECT_FLOAT_EQ(s->stats.armor, 0.5f) << "fields the data leaves out keep their defaults";
    ASSERT_TRUE(s->sprite);
    EXPECT_EQ(s->sprite.path, "Sprites/ship");
    EXPECT_EQ(s->sprite->source, "ship pixels");
    ASSERT_EQ(s->anchors.size(), 2u);
    EXPECT_EQ(s->anchors[0].get(), gun);
    EXPECT_EQ(s->anchors[1].get(), target);
    ASSERT_TRUE(s->bullet);
    EXPECT_EQ(s->bullet.path, "Templates/Bullet");
    EXPECT_EQ(s->bullet.get()->getComponent<Marker>()->value, 1);
    EXPECT_FALSE(s->bullet.get()->isLive()) << "a template never joins a scene";

    EXPECT_FALSE(shooterOf(gun)->enabled());
    // No frame has run, yet the components are already created when loadInto returns, in the
    // active scene and in the kept one.
    EXPECT_TRUE(s->isCreated());
    GameObject* keeper = world.keptScene().findRoot("Keeper");
    ASSERT_TRUE(keeper);
    EXPECT_TRUE(shooterOf(keeper)->isCreated());
}

TEST_F(SceneFileTest, TemplateCopiesRemapReferencesAndFollowTheirPrototype) {
    Engine engine;
    World& world = engine.world();
    ASSERT_TRUE(SceneLoader::loadInto(world, "scenes/Arena"));
    // Spawner's bullet field holds a whole squad: a leader with a child named Wing, both with
    // Shooters that point at each other.
    Template squad = shooterOf(world.findByPath("Spawner"))->bullet;
    ASSERT_TRUE(squad);
    EXPECT_EQ(Templates::load("Templates/Squad").get(), squad.get()) << "one prototype per path";
    // The squad's own bullet template is the one the player's shooter already loaded.
    EXPECT_EQ(shooterOf(squad.get())->bullet.get(),
              shooterOf(world.findByPath("Player"))->bullet.get());

    GameObject* prototype = squad.get();
    Shooter* leaderProto = shooterOf(prototype);
    // The prototype is changed between the two copies. Each copy takes the values of its moment,
    // so the first keeps 99 after the prototype goes to 7, and the second gets 7.
    leaderProto->speed = 99;
    GameObject* first = world.instantiate(squad, {10, 0, 0}, Quat::identity());
    leaderProto->speed = 7;
    GameObject* second = world.instantiate(squad, {20, 0, 0}, Quat::identity());
    ASSERT_TRUE(first && second);

    for (GameObject* copy : {first, second}) {
        GameObject* wing = copy->findChild("Wing");
        ASSERT_TRUE(wing);
        Shooter* leader = shooterOf(copy);
        EXPECT_EQ(leader->target.get(), wing) << "references inside the copy point into the copy";
        EXPECT_EQ(leader->peer.get(), shooterOf(wing));
        ASSERT_EQ(leader->anchors.size(), 1u);
        // A reference to the root of the template has to become the root of the copy.
        EXPECT_EQ(leader->anchors[0].get(), copy);
        EXPECT_EQ(shooterOf(wing)->peer.get(), leader);
        // Unlike the references above, a template field is not remapped, so copy and prototype
        // hold the same one.
        EXPECT_EQ(leader->bullet.get(), leaderProto->bullet.get()) << "templates are shared";
        EXPECT_TRUE(nearlyEqual(wing->transform().localPosition(), {2, 0, 0}));
        EXPECT_TRUE(leader->isCreated());
    }
    EXPECT_FLOAT_EQ(shooterOf(first)->speed, 99);
    EXPECT_FLOAT_EQ(shooterOf(second)->speed, 7);
    EXPECT_TRUE(nearlyEqual(second->transform().position(), {20, 0, 0}));
    EXPECT_FALSE(leaderProto->isCreated()) << "a prototype never runs";
    EXPECT_EQ(leaderProto->target.get(), prototype->findChild("Wing"));
}

TEST_F(SceneFileTest, WrittenSceneReadsBackToTheSameData) {
    Engine engine;
    World& world = engine.world();
    ASSERT_TRUE(SceneLoader::loadInto(world, "scenes/Arena"));
    json written = SceneWriter::write(world.activeScene());
    // Three roots and the Gun below Player; Keeper is not part of the active scene.
    ASSERT_EQ(written["objects"].size(), 4u);

    // The result owns the objects that parse builds, so the raw pointers gathered from it below
    // stay good as long as reread lives.
    auto reread = SceneLoader::parse(written.dump(2), "written");
    ASSERT_TRUE(reread) << reread.error();
    std::vector<GameObject*> roots;
    for (auto& r : reread->roots)
        roots.push_back(r.get());
    // Both sides come from the writer, so they share its numbering and its way of writing a field,
    // and a difference points at something lost in between.
    json again = SceneWriter::write(roots);
    EXPECT_TRUE(sameData(written, again)) << written.dump(2) << "\n---\n" << again.dump(2);

    const json& player = written["objects"][0];
    EXPECT_EQ(player["name"], "Player");
    const json& fields = player["components"][0]["fields"];
    // The writer numbers objects from 1, with a child right after its parent: Player 1, Gun 2,
    // Target 3. A component reference names the type beside the id, an object reference has the id
    // alone.
    EXPECT_EQ(fields["peer"], json({{"ref", 2}, {"component", "Shooter"}}));
    EXPECT_EQ(fields["target"], json({{"ref", 3}}));
    EXPECT_EQ(fields["mode"], "Chase");
    EXPECT_EQ(fields["bullet"], json({{"template", "Templates/Bullet"}}));
    EXPECT_EQ(fields["sprite"], "Sprites/ship");
    EXPECT_EQ(fields["tint"], json::parse("[1, 0, 0, 0.5]"));
    EXPECT_EQ(fields["speed"], 42.5);
}

TEST_F(SceneFileTest, ReaderFillsPlainRecords) {
    Stats stats;
    auto err = JsonFieldReader::read(stats, json::parse(R"({"lives": 9})"));
    EXPECT_EQ(err, std::nullopt);
    EXPECT_EQ(stats.lives, 9);
    // A boolean is not taken as a number. The failed read leaves armor at 0.5 and lives at 9, as
    // the writer shows next.
    EXPECT_EQ(JsonFieldReader::read(stats, json::parse(R"({"armor": true})")),
              "field 'armor': expected a number");
    EXPECT_EQ(JsonFieldWriter::write(stats), json::parse(R"({"lives": 9, "armor": 0.5})"));
}

TEST_F(SceneFileTest, MalformedTemplateFixtureGivesOneErrorLine) {
    Engine engine;
    log::Capture capture;
    Template t = Templates::load("Broken/BadBullet");
    EXPECT_FALSE(t);
    // The template is false, but it still says which path was asked for.
    EXPECT_EQ(t.path, "Broken/BadBullet");
    // The whole list is compared, so a second error line from further up would fail the test too.
    EXPECT_EQ(errorLines(capture),
              (std::vector<std::string>{
                  "template load failed: resources/Broken/BadBullet.json: object 'Bullet' "
                  "component 'Shooter' field 'speed': expected a number"}));
}

TEST_F(SceneFileTest, TemplatesBelongToTheirWorld) {
    Ref<GameObject> firstRef;
    {
        Engine engine;
        Template t = Templates::load("Templates/Bullet");
        ASSERT_TRUE(t);
        // Watches the prototype beyond the life of the inner engine.
        firstRef = t.prototype;
        EXPECT_EQ(engine.world().activeScene().rootCount(), 0u);
    }
    EXPECT_FALSE(firstRef) << "the prototype went with its world";
    Engine engine;
    Template again = Templates::load("Templates/Bullet");
    ASSERT_TRUE(again) << "a later world loads the file again";
    // Handles are compared and not addresses, since the new prototype may well be allocated where
    // the old one was.
    EXPECT_NE(again.prototype.handle(), firstRef.handle());
}

// Each row is a file that must fail as a whole with exactly one line.
struct BadFile {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path under resources, text
    std::string line;
    // For messages whose tail comes from the JSON parser: the row states the beginning and the
    // rest is not compared.
    bool prefixOnly = false;
};

// Wraps the fields of one Shooter in a complete scene. Gun has id 1; Mark has id 2 and carries a
// Marker but no Shooter, so a peer reference to 2 finds an object of the wrong kind and a
// reference to 9 finds nothing.
std::string gun(const std::string& fields) {
    return R"({"objects": [{"id": 1, "name": "Gun", "components": [{"type": "Shooter", "fields": )" +
           fields + R"(}]}, {"id": 2, "name": "Mark", "components": [{"type": "Marker"}]}]})";
}

// Messages are built from the outside in: the file, then the object, the component and the field.
// A fault inside a template appends that file's own chain to the field that named it.
const std::string kFail = "scene load failed: resources/scenes/Case.json: ";
const std::string kGunField = kFail + "object 'Gun' component 'Shooter' field ";

TEST_F(SceneFileTest, MalformedFilesFailWholeWithOneLine) {
    // Used by the scene and again by T/B, which closes the loop: the scene names T/A, T/A names
    // T/B, and T/B names T/A.
    std::string bulletField = R"({"bullet": {"template": "T/A"}})";
    std::string oneShooter =
        R"({"objects": [{"id": 1, "name": "NAME", "components": [{"type": "Shooter", "fields": FIELDS}]}]})";
    // Makes a template file with the single root a template needs. The placeholders are in
    // capitals, so the search does not hit the key "name".
    auto templ = [&](const std::string& name, const std::string& fields) {
        std::string s = oneShooter;
        s.replace(s.find("NAME"), 4, name);
        s.replace(s.find("FIELDS"), 6, fields);
        return s;
    };
    // The rows go from faults in components and fields through references, assets and templates to
    // the objects and the file itself. Structs and lists extend the field name, as in stats.livs
    // for a member and waypoints[1] for the second element. The last row writes no file at all.
    const std::vector<BadFile> cases = {
        {"unknown component",
         {{"scenes/Case",
           R"({"objects": [{"id": 1, "name": "Gun", "components": [{"type": "Bulet"}]}]})"}},
         kFail + "object 'Gun' component 'Bulet': unknown component type"},
        {"unknown field",
         {{"scenes/Case", gun(R"({"sped": 3})")}},
         kGunField + "'sped': no such field"},
        {"wrong type",
         {{"scenes/Case", gun(R"({"speed": "fast"})")}},
         kGunField + "'speed': expected a number"},
        {"integer wanted",
         {{"scenes/Case", gun(R"({"count": 1.5})")}},
         kGunField + "'count': expected an integer"},
        {"dangling reference",
         {{"scenes/Case", gun(R"({"target": {"ref": 9}})")}},
         kGunField + "'target': dangling reference to id 9"},
        {"reference not written as one",
         {{"scenes/Case", gun(R"({"target": 2})")}},
         kGunField + "'target': expected {\"ref\": id}"},
        {"referenced object lacks the type",
         {{"scenes/Case", gun(R"({"peer": {"ref": 2}})")}},
         kGunField + "'peer': object 2 has no Shooter"},
        {"referenced component of another type",
         {{"scenes/Case", gun(R"({"peer": {"ref": 2, "component": "Marker"}})")}},
         kGunField + "'peer': object 2 is not a Shooter"},
        {"enum by an unknown name",
         {{"scenes/Case", gun(R"({"mode": "Hover"})")}},
         kGunField + "'mode': expected one of Idle, Chase, Flee"},
        {"list element",
         {{"scenes/Case", gun(R"({"waypoints": [[0, 0, 1], [0, 1]]})")}},
         kGunField + "'waypoints[1]': expected [x, y, z]"},
        {"struct field",
         {{"scenes/Case", gun(R"({"stats": {"livs": 2}})")}},
         kGunField + "'stats.livs': no such field"},
        {"asset that does not load",
         {{"scenes/Case", gun(R"({"sprite": "Sprites/missing"})")}},
         kGunField + "'sprite': cannot load testsprite 'Sprites/missing'"},
        {"template path leaving the folder",
         {{"scenes/Case", gun(R"({"bullet": {"template": "../secret"}})")}},
         kGunField + "'bullet': resources/../secret.json: not a resource path"},
        {"template that fails",
         {{"scenes/Case", gun(R"({"bullet": {"template": "T/Bad"}})")},
          {"T/Bad",
           R"({"objects": [{"id": 1, "name": "B", "components": [{"type": "Marker", "fields": {"value": "x"}}]}]})"}},
         kGunField + "'bullet': resources/T/Bad.json: object 'B' component 'Marker' field "
                     "'value': expected an integer"},
        {"templates in a loop",
         {{"scenes/Case", gun(bulletField)},
          {"T/A", templ("A", R"({"bullet": {"template": "T/B"}})")},
          {"T/B", templ("B", bulletField)}},
         kGunField + "'bullet': resources/T/A.json: object 'A' component 'Shooter' field "
                     "'bullet': resources/T/B.json: object 'B' component 'Shooter' field "
                     "'bullet': resources/T/A.json: templates name each other in a loop: "
                     "T/A -> T/B -> T/A"},
        {"template with two roots",
         {{"scenes/Case", gun(bulletField)},
          {"T/A", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})"}},
         kGunField + "'bullet': resources/T/A.json: a template has one root object, this file "
                     "has 2"},
        {"nested too deeply",
         {{"scenes/Case", test::deepJson(100000)}},
         kFail + "invalid JSON: nested deeper than 256 levels"},
        {"unknown layer",
         {{"scenes/Case", R"({"objects": [{"id": 1, "name": "Gun", "layer": "Sky"}]})"}},
         kFail + "object 'Gun': unknown layer \"Sky\""},
        {"unknown object key",
         {{"scenes/Case", R"({"objects": [{"id": 1, "name": "Gun", "colour": 1}]})"}},
         kFail + "object 'Gun': no such key 'colour'"},
        {"bad transform",
         {{"scenes/Case",
           R"({"objects": [{"id": 1, "name": "Gun", "transform": {"position": [1, 2]}}]})"}},
         kFail + "object 'Gun': transform position: expected [x, y, z]"},
        {"dangling parent",
         {{"scenes/Case", R"({"objects": [{"id": 1, "name": "Gun", "parent": 7}]})"}},
         kFail + "object 'Gun': parent 7 is not in the file"},
        {"parents in a loop",
         {{"scenes/Case",
           R"({"objects": [{"id": 1, "name": "A", "parent": 2}, {"id": 2, "name": "B", "parent": 1}]})"}},
         kFail + "object 'A': parent chain loops"},
        {"duplicate id",
         {{"scenes/Case", R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})"}},
         kFail + "object 'B': duplicate id 1"},
        {"kept child",
         {{"scenes/Case",
           R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B", "parent": 1, "keepAcrossScenes": true}]})"}},
         kFail + "object 'B': keepAcrossScenes is for root objects only"},
        {"not a scene file",
         {{"scenes/Case", R"([{"id": 1}])"}},
         kFail + "expected {\"objects\": [...]}"},
        {"invalid JSON",
         {{"scenes/Case", R"({"objects": [)"}},
         kFail + "invalid JSON: parse error at line 1",
         true},
        {"number too large for a double",
         {{"scenes/Case", R"({"objects": [{"id": 1e309, "name": "Gun"}]})"}},
         kFail + "invalid JSON: number overflow parsing '1e309'",
         true},
        {"number too large in a template",
         {{"scenes/Case", gun(bulletField)},
          {"T/A",
           R"({"objects": [{"id": 1, "name": "A", "transform": {"scale": [1, 1, -1e400]}}]})"}},
         kGunField + "'bullet': resources/T/A.json: invalid JSON: number overflow",
         true},
        {"missing file", {}, kFail + "file not found"},
    };

    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop because mkdtemp replaces the six X characters in place; a used
        // pattern could not serve again.
        char pattern[] = "/tmp/gunsight-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        std::filesystem::path root(pattern);
        for (const auto& [path, text] : c.files)
            writeFile(root / (path + ".json"), text);
        // Points the loader at the row's folder, so scenes/Case and T/A resolve to the files just
        // written.
        Resources::setRoot(root);
        {
            // Lives in an inner block so that its world is gone before the cache is cleared and
            // the folder removed.
            Engine engine;
            // Counted after the engine is built, so that objects the engine itself makes belong to
            // the baseline.
            size_t objectsBefore = Object::liveCount();
            log::Capture capture;
            EXPECT_FALSE(SceneLoader::loadInto(engine.world(), "scenes/Case"));
            auto lines = errorLines(capture);
            // Has to stop the test on a wrong count, because lines[0] is read right after it.
            ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
            if (c.prefixOnly)
                EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line) << lines[0];
            else
                EXPECT_EQ(lines[0], c.line);
            EXPECT_EQ(engine.world().activeScene().rootCount(), 0u);
            // A root with keepAcrossScenes would end up here and not in the active scene, so both
            // are checked.
            EXPECT_EQ(engine.world().keptScene().rootCount(), 0u);
            EXPECT_EQ(Object::liveCount(), objectsBefore) << "nothing of the file stays built";
        }
        // T/A stands in several rows with different text, so a cached copy from one row would
        // spoil the next.
        Templates::clearCache();
        std::filesystem::remove_all(root);
    }
}

TEST_F(SceneFileTest, LayersResolveThroughTheInstalledLookup) {
    Engine engine;
    const std::string file =
        R"({"objects": [{"id": 1, "name": "A", "layer": "Default"}, {"id": 2, "name": "B", "layer": "31"},
                        {"id": 3, "name": "C", "layer": 4}]})";
    // Without an installed lookup the built-in rule applies: Default is 0, a number in quotes
    // stands for itself, and "32" is refused while "31" is accepted. The result -1 means unknown.
    SceneLoader::setLayerResolver({});
    auto loaded = SceneLoader::parse(file, "layers");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->roots[0]->layer(), 0);
    EXPECT_EQ(loaded->roots[1]->layer(), 31);
    EXPECT_EQ(loaded->roots[2]->layer(), 4);
    EXPECT_EQ(SceneLoader::resolveLayer("32"), -1);
    EXPECT_EQ(SceneLoader::resolveLayer("Player"), -1);

    // An installed lookup replaces the built-in rule as a whole. It resolves Default to 5, so A
    // passes, but it does not know "31", so the same text that loaded above now fails at object B.
    SceneLoader::setLayerResolver([](std::string_view name) { return name == "Default" ? 5 : -1; });
    EXPECT_EQ(SceneLoader::parse(file, "layers").error(),
              "layers: object 'B': unknown layer \"31\"");
}

}  // namespace
