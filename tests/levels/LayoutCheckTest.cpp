// The layout check: every screen of the game, laid out on the screens players have (old and
// new phones, notched ones, tablets, turned both ways, desktop monitors), in both languages,
// judged on the laid-out rectangles: every canvas scaled to the screen, every visible text and
// control inside the safe area, no text running out of its box (measured from the glyph layout
// of the real font) or too small to read, no two controls on top of each other and every
// control at least 7 mm on a side at the screen's density. A fault names the screen, the
// language, the view, the object's path and the rectangles.
//
// The views come from the game itself: the level kinds of the default level order, every
// dialog of the dialog controller's list, and every screen of the test ad network's folder,
// so a new dialog, level kind or ad screen is checked without a line here. An overlay that is
// none of these is one more entry in `checkEveryView`: bring it up as the game does, then
// `check(name, {its root objects})`.

#include "levels/HowToPlay.h"
#include "levels/SceneAnimCoverManager.h"
#include "platform/core/AppExit.h"
#include "platform/data/Resources.h"
#include "platform/render/Animator.h"
#include "platform/render/gl/GlyphAtlas.h"
#include "platform/render/gl/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/LocalizationManager.h"
#include "services/RemoteConfig.h"
#include "tests/levels/LevelFixture.h"
#include "ui/Dialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace gs {
namespace {

using test::LevelTest;

struct ScreenCase {
    int width, height;
    float dpi;
    SafeAreaInsets insets;
    const char* what;
};

// Densities and insets as the devices report them: the notches, holes and home indicators of
// the phones that have them, the status bar of a tablet, none on desktop monitors.
const ScreenCase kScreens[] = {
    {480, 800, 240, {}, "3.9-inch phone"},
    {800, 480, 240, {}, "3.9-inch phone, turned"},
    {720, 1280, 320, {}, "4.6-inch phone"},
    {1280, 720, 320, {}, "4.6-inch phone, turned"},
    {1080, 2400, 400, {0, 110, 0, 0}, "6.5-inch phone with a camera hole"},
    {2400, 1080, 400, {110, 0, 0, 0}, "6.5-inch phone with a camera hole, turned"},
    {1440, 3200, 515, {0, 130, 0, 0}, "6.9-inch phone with a camera hole"},
    {3200, 1440, 515, {130, 0, 0, 0}, "6.9-inch phone with a camera hole, turned"},
    {1170, 2532, 460, {0, 141, 0, 102}, "6.1-inch phone with a notch"},
    {2532, 1170, 460, {141, 0, 141, 63}, "6.1-inch phone with a notch, turned"},
    {2048, 2732, 264, {0, 48, 0, 40}, "12.9-inch tablet"},
    {2732, 2048, 264, {0, 48, 0, 40}, "12.9-inch tablet, turned"},
    {1920, 1080, 440, {}, "5-inch phone, turned"},
    {3840, 2160, 163, {}, "27-inch monitor"},
};

// A control must be at least this wide and tall under a finger.
constexpr float kTouchMillimetres = 7;
// The smallest type a phone's own settings offer (12 points at 160 dpi), as shown on the glass.
constexpr float kLeastTextMillimetres = 12.0f / 160 * 25.4f;
// Rounding of the layout: a rectangle this far over an edge still counts as inside.
constexpr float kSlack = 0.5f;

std::string describe(const ScreenCase& s) {
    std::ostringstream o;
    o << s.width << "x" << s.height << " at " << s.dpi << " dpi";
    if (s.insets.left || s.insets.top || s.insets.right || s.insets.bottom)
        o << ", insets " << s.insets.left << "," << s.insets.top << "," << s.insets.right << ","
          << s.insets.bottom;
    o << " (" << s.what << ")";
    return o.str();
}

std::string describe(const Rect& r) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(1);
    o << "[" << r.x << ", " << r.y << " - " << r.x + r.width << ", " << r.y + r.height << "]";
    return o.str();
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

float overlapArea(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

std::string pathOf(const GameObject& o) {
    std::string path = o.name();
    for (const GameObject* p = o.parentObject(); p; p = p->parentObject())
        path = p->name() + "/" + path;
    return path;
}

bool within(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parentObject())
        if (p == &root)
            return true;
    return false;
}

// Something a finger acts on: an enabled behaviour that takes pointer downs, drags or clicks.
bool isControl(const GameObject& o) {
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.component(i);
        auto* b = componentCast<Behaviour>(&c);
        if (c.isRemoved() || !b || !b->isActiveAndEnabled())
            continue;
        if (dynamic_cast<PointerClickHandler*>(&c) || dynamic_cast<PointerDownHandler*>(&c) ||
            dynamic_cast<DragHandler*>(&c))
            return true;
    }
    return false;
}

void collectControls(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf())
        return;
    if (isControl(o) && o.getComponent<RectTransform>())
        out.push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i)
        collectControls(o.child(i), out);
}

Rect screenOf(const RectTransform& rt, const Rect& local) {
    const Mat4 m = rt.localToScreen();
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (Vec2 c : {local.min(), local.max(), Vec2{local.x, local.y + local.height},
                   Vec2{local.x + local.width, local.y}}) {
        const Vec3 p = m.transformPoint({c.x, c.y, 0});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::fromMinMax(lo, hi);
}

struct Fault {
    std::string screen, view, path, kind, detail;
};

class LayoutCheck : public LevelTest {
protected:
    void SetUp() override {
        RemoteConfig::reset();
        LocalizationManager::reset();
        BaseController::dontDestroyInstance = nullptr;
        TapToStart::start = false;
        startRecordingTrace();
        atlas.emplace(GlyphAtlas::resolveFontFile(RenderSettings::kDefaultFont), 0);
        ASSERT_TRUE(atlas->hasFont()) << "the layout is measured in the game's own font";
        Text::setGlyphSource(&*atlas);
    }
    void TearDown() override {
        LevelTest::TearDown();
        Text::setGlyphSource(nullptr);
        atlas.reset();
        RemoteConfig::reset();
        LocalizationManager::reset();
    }

    void useScreen(const ScreenCase& s) {
        Screen::setSize(s.width, s.height);
        Screen::setDpi(s.dpi);
        Screen::setReportedSafeAreaInsets(s.insets);
    }

    // Lays the view out on every screen of the table and judges it; `subjects` are the roots
    // whose texts and controls the view is about (the rest is what lies under it).
    void check(const std::string& view, const std::vector<GameObject*>& subjects) {
        ASSERT_FALSE(subjects.empty()) << view << ": nothing to look at";
        ++views;
        for (const ScreenCase& s : kScreens) {
            useScreen(s);
            judge(s, view, subjects);
            // The atlas is only measured here, never drawn: keep it from filling up.
            atlas->pendingTaken();
            if (atlas->overflowed())
                atlas->clear();
        }
    }

    void judge(const ScreenCase& s, const std::string& view,
               const std::vector<GameObject*>& subjects) {
        const std::string screen = describe(s);
        const Rect full{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
        const Rect safe{s.insets.left, s.insets.bottom, s.width - s.insets.left - s.insets.right,
                        s.height - s.insets.top - s.insets.bottom};
        const float leastSide = kTouchMillimetres / 25.4f * s.dpi;
        auto inSubject = [&](const GameObject& o) {
            return std::any_of(subjects.begin(), subjects.end(),
                               [&](GameObject* root) { return within(o, *root); });
        };
        auto fault = [&](const GameObject& o, std::string kind, std::string detail) {
            faults.push_back({screen, view, pathOf(o), std::move(kind), std::move(detail)});
        };

        for (Text* t : world().findAll<Text>()) {
            const GameObject& o = t->gameObject();
            const RectTransform* rt = t->rectTransform();
            if (!rt || t->text().empty() || t->color().a <= 0 || !inSubject(o))
                continue;
            const Rect box = rt->rect(), glyphs = t->textBounds();
            if (!inside(glyphs, box))
                fault(o, "text overflows its box",
                      "glyphs " + describe(glyphs) + ", box " + describe(box) + " (own space)");
            const Rect shown = screenOf(*rt, glyphs);
            const float em = screenOf(*rt, {0, 0, 0, static_cast<float>(t->fontSize())}).height;
            if (em / s.dpi * 25.4f < kLeastTextMillimetres - 0.01f) {
                std::ostringstream m;
                m.precision(3);
                m << "type " << em << " px, " << em / s.dpi * 25.4f << " mm, at least "
                  << kLeastTextMillimetres << " mm";
                fault(o, "text too small to read", m.str());
            }
            if (!inside(shown, safe))
                fault(o, "text outside the safe area",
                      "glyphs " + describe(shown) + ", safe area " + describe(safe));
        }

        std::vector<GameObject*> controls;
        for (Canvas* c : world().findAll<Canvas>()) {
            if (!c->isRootCanvas())
                continue;
            collectControls(c->gameObject(), controls);
            // In raw pixels a layout is only right on the screen it was drawn for.
            const auto* scaler = c->gameObject().getComponent<CanvasScaler>();
            if (inSubject(c->gameObject()) && (!scaler || !scaler->enabled()))
                fault(c->gameObject(), "canvas without a scaler", "laid out in pixels");
        }
        struct Placed {
            GameObject* object;
            Rect rect;
        };
        std::vector<Placed> reachable;
        auto& pointers = service<EventSystem>();
        for (GameObject* o : controls) {
            const Rect r = o->getComponent<RectTransform>()->screenRect();
            // A catch-all area over the whole screen (the steering area, a tap-to-start
            // veil) is no button: nothing can sit beside it.
            if (inside(full, r))
                continue;
            // Under another layer's raycast target (a dialog's dim) a control is out of
            // reach, and what covers it is judged instead.
            const Vec2 probe{std::clamp(r.center().x, 0.0f, full.width - 1),
                             std::clamp(r.center().y, 0.0f, full.height - 1)};
            const auto hits = pointers.raycastAll(probe);
            if (!hits.empty()) {
                const Graphic& top = *hits.front().graphic;
                const Canvas* ownLayer = o->getComponentInParent<Canvas>();
                const Canvas* topLayer = top.gameObject().getComponentInParent<Canvas>();
                if (!within(top.gameObject(), *o) && ownLayer && topLayer &&
                    const_cast<Canvas*>(ownLayer)->sortingCanvas() !=
                        const_cast<Canvas*>(topLayer)->sortingCanvas())
                    continue;
            }
            reachable.push_back({o, r});
        }
        for (size_t i = 0; i < reachable.size(); ++i) {
            const Placed& a = reachable[i];
            const bool mine = inSubject(*a.object);
            if (mine && !inside(a.rect, safe))
                fault(*a.object, "control outside the safe area",
                      describe(a.rect) + ", safe area " + describe(safe));
            if (mine && std::min(a.rect.width, a.rect.height) < leastSide - kSlack) {
                std::ostringstream o;
                o.precision(3);
                o << describe(a.rect) << ", "
                  << std::min(a.rect.width, a.rect.height) / s.dpi * 25.4f << " mm, at least "
                  << leastSide << " px";
                fault(*a.object, "control under 7 mm", o.str());
            }
            for (size_t j = i + 1; j < reachable.size(); ++j) {
                const Placed& b = reachable[j];
                if (!mine && !inSubject(*b.object))
                    continue;
                if (within(*a.object, *b.object) || within(*b.object, *a.object))
                    continue;
                if (overlapArea(a.rect, b.rect) > 1)
                    fault(*a.object, "control overlaps another",
                          pathOf(*b.object) + ": " + describe(a.rect) + " and " + describe(b.rect));
            }
        }
    }

    GameObject* rootNamed(std::string_view name) { return world().findByPath(name); }

    // Every view of the game, in the order a player meets them, as a desktop window shows
    // them: with the pause panel's Quit.
    void checkEveryView() {
        struct Desktop final : AppExit {
            void requestExit() override {}
        } desktop;
        ServiceToken exitToken = engine->provide<AppExit>(desktop);
        loadScene("Splash");
        check("splash", {rootNamed("SplashScreen")});
        loadScene("Loading");
        check("loading", {rootNamed("LoadingScreen")});

        std::vector<std::string> kinds;
        for (const std::string& kind : RemoteConfig::defaultLevelOrder())
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        for (const std::string& kind : kinds) {
            const std::string scene = "Game" + kind;
            TapToStart::start = false;
            loadScene(scene);
            frames(2);
            std::vector<GameObject*> hud{rootNamed("HUD")};
            if (GameObject* gate = rootNamed("Gate"))
                hud.push_back(gate);
            if (hud.size() == 1) {
                check(scene + " HUD, in play", hud);
                continue;
            }
            check(scene + " HUD, waiting for the first tap", hud);
            {
                Input::pushClick("Gate/TapToStart");
                frames(3);
                check(scene + " HUD, in play", {rootNamed("HUD")});
            }
        }

        SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance.get();
        ASSERT_TRUE(cover);
        cover->LoadScene(SceneManager::activeSceneName());
        Animator* doors = cover->gameObject().getComponent<Animator>();
        for (int i = 0; i < 120 && doors->currentStateName() != "Covered"; ++i)
            frames(1);
        ASSERT_EQ(doors->currentStateName(), "Covered");
        check("cover", {&cover->gameObject()});
        while (cover->isAnimating || doors->currentStateName() != "Open")
            frames(1);
        frames(2);

        HowToPlay* help = HowToPlay::Instance.get();
        ASSERT_TRUE(help);
        help->show(false);
        frames(2);
        check("how to play", {&help->gameObject()});
        help->onTap();
        frames(2);

        DialogController& dialogs = *DialogController::instance;
        for (const Template& t : dialogs.baseDialogs) {
            const Dialog* kind = t.get() ? t.get()->getComponent<Dialog>() : nullptr;
            ASSERT_TRUE(kind) << t.path << ": a dialog template without a dialog";
            dialogs.ShowDialog(kind->dialogType, DialogShow::OVER_CURRENT, "");
            // Half a second of frames, whether the dialog stops game time or not: its opening
            // has played by then.
            frames(30);
            Dialog* shown = dialogs.current.get();
            ASSERT_TRUE(shown) << t.path;
            check(t.path + " dialog", {&shown->gameObject()});
            dialogs.closeAll();
            // The pause panel stops game time until its own resume.
            Time::setTimeScale(1);
            frames(30);
        }

        std::vector<std::string> adScreens;
        for (const auto& e : std::filesystem::directory_iterator(Resources::root() / "Ads"))
            if (e.path().extension() == ".json")
                adScreens.push_back("Ads/" + e.path().stem().string());
        std::sort(adScreens.begin(), adScreens.end());
        ASSERT_FALSE(adScreens.empty());
        for (const std::string& path : adScreens) {
            GameObject* ad = world().instantiate(Templates::load(path), Vec3{}, Quat::identity());
            ASSERT_TRUE(ad) << path;
            frames(1);
            check(path + " ad", {ad});
            // Parts the network shows later (the interstitial's close button) count too.
            std::vector<GameObject*> hidden;
            std::function<void(GameObject&)> find = [&](GameObject& o) {
                for (size_t i = 0; i < o.childCount(); ++i) {
                    if (!o.child(i).activeSelf())
                        hidden.push_back(&o.child(i));
                    find(o.child(i));
                }
            };
            find(*ad);
            if (!hidden.empty()) {
                for (GameObject* h : hidden)
                    h->setActive(true);
                frames(1);
                check(path + " ad, every part shown", {ad});
            }
            world().destroy(*ad);
            frames(1);
        }
    }

    void report(const std::string& language) {
        std::map<std::string, std::set<std::string>> screensOfView;
        std::map<std::string, std::map<std::string, std::set<std::string>>> objects;
        std::set<std::string> screens;
        for (const Fault& f : faults) {
            screensOfView[f.view].insert(f.screen);
            objects[f.path][f.kind].insert(f.screen.substr(0, f.screen.find(' ')));
            screens.insert(f.screen);
        }
        std::ostringstream o;
        o << language << ": " << faults.size() << " faults on " << screens.size() << " of "
          << std::size(kScreens) << " screens, in " << screensOfView.size() << " of " << views
          << " views, " << objects.size() << " objects\n";
        for (const auto& [view, on] : screensOfView)
            o << "  " << view << ": " << on.size() << " screens\n";
        for (const auto& [path, kinds] : objects) {
            o << "  " << path << ":";
            for (const auto& [kind, on] : kinds) {
                o << " " << kind << " (" << on.size() << " screens:";
                for (const std::string& screen : on)
                    o << " " << screen;
                o << ");";
            }
            o << "\n";
        }
        std::cout << o.str();
        std::ostringstream all;
        for (const Fault& f : faults)
            all << f.screen << ", " << language << ", " << f.view << ": " << f.path << ": "
                << f.kind << ": " << f.detail << "\n";
        EXPECT_TRUE(faults.empty()) << all.str();
    }

    std::optional<GlyphAtlas> atlas;
    std::vector<Fault> faults;
    int views = 0;
};

TEST_F(LayoutCheck, EveryViewFitsEveryScreenInEnglish) {
    startGame({.seed = 3, .language = "English"});
    checkEveryView();
    report("English");
}

TEST_F(LayoutCheck, EveryViewFitsEveryScreenInChinese) {
    startGame({.seed = 3, .language = "ChineseSimplified"});
    checkEveryView();
    report("Chinese");
}

}  // namespace
}  // namespace gs
