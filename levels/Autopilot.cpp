#include "levels/Autopilot.h"

#include "combat/TagLayers.h"
#include "levels/HowToPlay.h"
#include "levels/SceneAnimCoverManager.h"
#include "levels/TapToStart.h"
#include "platform/core/Context.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "services/Util.h"
#include "ui/DialogController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace gs {

namespace {

constexpr float degrees(float radians) {
    return radians * 180 / std::numbers::pi_v<float>;
}
constexpr float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180;
}

Vec2 screenCentre() {
    return {Screen::width() * 0.5f, Screen::height() * 0.5f};
}

// How far the aircraft must still turn (yaw, pitch in degrees) to bring the sight, which
// looks through the screen centre, onto a screen point. Yaw turns the view right whichever
// way the camera hangs; a positive pitch lowers the aircraft's facing axis, so it lowers a
// camera that looks along that axis and raises one that looks the other way.
Vec2 turnToward(const PlayerPlane& plane, const Camera& camera, Vec3 screenPoint) {
    const float focal = Screen::height() * 0.5f / portable::tan(radians(camera.fieldOfView) * 0.5f);
    const Vec2 c = screenCentre();
    const float right = degrees(portable::atan2(screenPoint.x - c.x, focal));
    const float up = degrees(portable::atan2(screenPoint.y - c.y, focal));
    const bool alongFacing = dot(camera.transform().forward(), plane.transform().forward()) >= 0;
    return {right, alongFacing ? -up : up};
}

bool onScreen(Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= Screen::width() && p.y <= Screen::height();
}

// Whether the sight ray can land on the target: its own object is on the aim layer, or (a
// missile) its rigid body carries a collider on that layer, which the ray reports as the
// body's object.
bool sightable(const FireRaycastTarget& t, int aimLayer) {
    const GameObject& o = t.gameObject();
    if (o.layer() == aimLayer)
        return true;
    const Rigidbody* body = o.getComponent<Rigidbody>();
    if (!body)
        return false;
    for (Collider* c : o.getComponentsInChildren<Collider>())
        if (c->gameObject().layer() == aimLayer && c->attachedRigidbody() == body)
            return true;
    return false;
}

// The button of an end dialog that the player presses to go on.
Button* goOnButton(Dialog& dialog) {
    for (Button* b : dialog.gameObject().getComponentsInChildren<Button>()) {
        const std::string& name = b->gameObject().name();
        if (name == Autopilot::nextButtonName || name == Autopilot::retryButtonName ||
            name == Autopilot::resumeButtonName)
            return b;
    }
    return nullptr;
}

void tapAt(const GameObject& o) {
    Vec2 at = screenCentre();
    if (auto* rect = o.getComponent<RectTransform>())
        at = rect->screenRect().center();
    Input::pushPointer({PointerEvent::Kind::Down, at});
    Input::pushPointer({PointerEvent::Kind::Up, at});
}

}  // namespace

std::optional<Autopilot::Style> Autopilot::styleNamed(std::string_view name) {
    if (name == "plain")
        return Style::plain;
    if (name == "human")
        return Style::human;
    if (name == "novice")
        return Style::novice;
    return std::nullopt;
}

void Autopilot::beforeFrame() {
    World* world = findService<World>();
    if (!world)
        return;
    // The help covers everything, dialogs too, until a tap puts it away.
    if (HowToPlay* help = HowToPlay::Instance.get(); help && help->showing()) {
        release();
        tapAt(*help->screen);
        return;
    }
    if (DialogController* dialogs = DialogController::instance.get();
        dialogs && dialogs->IsDialogShowing()) {
        release();
        answer(*dialogs->current);
        return;
    }
    seenDialog = nullptr;
    // Between levels the cover takes every touch.
    if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance.get();
        cover && cover->isAnimating)
        return;
    if (TapToStart* gate = waitingGate(*world)) {
        release();
        tap(*gate);
        return;
    }
    PlayerPlane* plane = world->findFirst<PlayerPlane>();
    Camera* camera = Camera::main();
    if (!plane || plane->isDead || !camera) {
        release();
        return;
    }
    if (style == Style::novice && resting(Time::time(), novicePace)) {
        release();
        return;
    }
    // A scene load takes the steering area that had the press away with it.
    EventSystem* events = findService<EventSystem>();
    if (!fingerDown || (events && !events->pressedObject())) {
        press(screenCentre());
        return;
    }
    steer(*plane, *camera);
}

TapToStart* Autopilot::waitingGate(const World& world) {
    for (TapToStart* gate : world.findAll<TapToStart>())
        if (gate->gameObject().activeInHierarchy())
            return gate;
    return nullptr;
}

void Autopilot::tap(TapToStart& gate) {
    tapAt(gate.gameObject());
}

void Autopilot::answer(Dialog& dialog) {
    const double now = Time::unscaledTime();
    if (seenDialog.get() != &dialog) {
        seenDialog = &dialog;
        seenSince = now;
        return;
    }
    if (now - seenSince < readingTime)
        return;
    if (Button* button = goOnButton(dialog)) {
        tapAt(button->gameObject());
        // One press; the next try waits as long again, in case the dialog stays.
        seenSince = now;
    }
}

void Autopilot::press(Vec2 at) {
    if (fingerDown)
        Input::pushPointer({PointerEvent::Kind::Up, finger});
    finger = at;
    fingerDown = true;
    Input::pushPointer({PointerEvent::Kind::Down, finger});
}

void Autopilot::release() {
    if (!fingerDown)
        return;
    Input::pushPointer({PointerEvent::Kind::Up, finger});
    fingerDown = false;
    target = nullptr;
}

void Autopilot::steer(PlayerPlane& plane, const Camera& camera) {
    FireRaycastTarget* aim = pickTarget(service<World>(), plane, camera);
    const double now = Time::time();
    if (aim != target.get())
        aimedSince = now;
    target = aim;
    if (!aim)
        return;
    const Pace* pace = style == Style::human    ? &humanPace
                       : style == Style::novice ? &novicePace
                                                : nullptr;
    // A person's eye needs a moment on a new target before the hand moves.
    if (pace && now - aimedSince < pace->reactionTime)
        return;
    Vec2 turn = turnToward(plane, camera, camera.worldToScreenPoint(aim->transform().position()));
    if (pace)
        turn = turn + aimOffset(now, *pace);
    const float yaw = std::clamp(turn.x * gain, -maxStep, maxStep);
    const float pitch = std::clamp(turn.y * gain, -maxStep, maxStep);
    // The aircraft turns as the player's steering settings say: its yaw grows with a drag to
    // the right, its pitch with a drag down (up, with the vertical inverted).
    const float yawPerPixel = plane.yawPerPixel(), pitchPerPixel = plane.pitchPerPixel();
    if (yawPerPixel <= 0 || pitchPerPixel == 0)
        return;
    Vec2 move{yaw / yawPerPixel, -pitch / pitchPerPixel};
    if (pace) {
        const float most = pace->dragSpeed * Screen::dpi() * static_cast<float>(Time::deltaTime());
        if (const float length = move.length(); length > most && length > 0)
            move = move * (most / length);
    }
    const Vec2 next = finger + move;
    if (!onScreen(next)) {
        // The finger has run to the edge of the screen: lift it and put it down again in the
        // middle, as a player would.
        press(screenCentre());
        return;
    }
    finger = next;
    Input::pushPointer({PointerEvent::Kind::Drag, finger});
}

Vec2 Autopilot::aimOffset(double now, const Pace& pace) {
    if (wanderSince < 0 || now - wanderSince >= pace.wanderTime || now < wanderSince) {
        wander = Random::insideUnitCircle() * pace.aimJitter;
        wanderSince = now;
    }
    return wander;
}

bool Autopilot::resting(double now, const Pace& pace) {
    if (nextLift < 0)
        nextLift = now + Random::range(pace.liftAfterMin, pace.liftAfterMax);
    if (now >= nextLift) {
        liftedUntil = now + pace.liftFor;
        nextLift = liftedUntil + Random::range(pace.liftAfterMin, pace.liftAfterMax);
    }
    return now < liftedUntil;
}

FireRaycastTarget* Autopilot::pickTarget(const World& world, const PlayerPlane& plane,
                                         const Camera& camera) {
    const int aimLayer = Layers::nameToLayer(TagLayers::layerRaycastEnemy);
    const Vec3 angles = plane.transform().localEulerAngles();
    const float yaw = Util::CheckAngle(angles.y);
    const float pitch = Util::CheckAngle(angles.x);
    const Vec3 eye = camera.transform().position();
    const double now = Time::time();

    auto live = [&](FireRaycastTarget* t, Vec3& screen) {
        if (!t || t->Hp <= 0 || t->gameObject().isDestroyed() || !t->isActiveAndEnabled() ||
            !sightable(*t, aimLayer))
            return false;
        screen = camera.worldToScreenPoint(t->transform().position());
        return screen.z > camera.nearClipPlane;
    };
    // Whether the aircraft can turn far enough, within its steering limits, to sight it.
    auto reachable = [&](Vec3 screen) {
        const Vec2 turn = turnToward(plane, camera, screen);
        const float slack = 1;
        return yaw + turn.x >= plane.minRotateY - slack &&
               yaw + turn.x <= plane.maxRotateY + slack &&
               pitch + turn.y >= plane.minRotateX - slack &&
               pitch + turn.y <= plane.maxRotateX + slack;
    };

    std::erase_if(givenUp, [&](const GivenUp& g) { return !g.target || g.until <= now; });
    Vec3 screen;
    // Once on a target, the sight stays with it while it lives and can be reached, so two
    // targets at much the same distance do not pull it back and forth; one that keeps
    // slipping away from the bullets is let go for a while.
    if (FireRaycastTarget* kept = target.get(); live(kept, screen) && reachable(screen)) {
        if (now - aimedSince < patience)
            return kept;
        givenUp.push_back({target, now + patience});
    }
    auto wasGivenUp = [&](FireRaycastTarget* t) {
        return std::any_of(givenUp.begin(), givenUp.end(),
                           [&](const GivenUp& g) { return g.target.get() == t; });
    };

    // In order of preference: reachable and not given up, reachable, anything in front.
    FireRaycastTarget* best[3] = {};
    float bestDistance[3];
    std::fill(std::begin(bestDistance), std::end(bestDistance),
              std::numeric_limits<float>::infinity());
    for (FireRaycastTarget* t : world.findAll<FireRaycastTarget>()) {
        if (!live(t, screen))
            continue;
        const float d = distance(eye, t->transform().position());
        const bool canReach = reachable(screen);
        const bool wanted[3] = {canReach && !wasGivenUp(t), canReach, true};
        for (int i = 0; i < 3; ++i) {
            if (wanted[i] && d < bestDistance[i]) {
                bestDistance[i] = d;
                best[i] = t;
            }
        }
    }
    for (FireRaycastTarget* t : best)
        if (t)
            return t;
    return nullptr;
}

}  // namespace gs
