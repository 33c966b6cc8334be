#pragma once

#include "combat/FireRaycastTarget.h"
#include "combat/PlayerPlane.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/Dialog.h"

#include <optional>
#include <string_view>
#include <vector>

namespace gs {

class Camera;
class TapToStart;
class World;

// Plays a level by itself (`gunsight sim --autopilot`) with the input a player's finger
// gives: it taps the help away and a waiting tap-to-start gate, then keeps the finger down on the
// steering area and drags it so that the sight comes onto the nearest live aim target the aircraft
// can turn to. The drag of each frame comes from where the target is on the screen and from the
// aircraft's steering gain, as a player's eye and hand would work it out. Once a dialog is
// open or the aircraft is down, the finger comes off; a level's end dialog is read for a
// couple of seconds and then its next or retry button is pressed, so the autopilot plays
// level after level.
//
// The human style plays as well as a quick person could: it takes a moment to react to a new
// target, its finger travels no faster than a hand drags, and its aim wanders a little. The
// novice style is someone on their first go: slower to react, a slower hand, an aim that
// wanders further, and a finger that comes off the screen now and then.
class Autopilot {
public:
    enum class Style { plain, human, novice };

    // Share of the sight's angular distance to the target closed in one frame.
    static constexpr float gain = 0.3f;
    // The most the finger turns the aircraft in one frame, in degrees.
    static constexpr float maxStep = 2;
    // Seconds the sight stays on one target before trying another, and how long the one let
    // go of is then passed over.
    static constexpr double patience = 4;
    // How a paced style plays: seconds before it reacts to a new target, the fastest its
    // finger travels (inches a second), how far off its aim wanders (degrees), taking a new
    // point to aim at every `wanderTime` seconds, and, for a finger that lifts now and then,
    // the seconds of play between lifts (drawn between the two) and how long it stays up.
    struct Pace {
        double reactionTime;
        float dragSpeed;
        float aimJitter;
        double wanderTime;
        float liftAfterMin;
        float liftAfterMax;
        double liftFor;
    };
    static constexpr Pace humanPace{0.25, 2, 1, 0.3, 0, 0, 0};
    static constexpr Pace novicePace{0.5, 1, 3, 0.4, 3, 8, 0.6};
    // Seconds of real time an end dialog stays on screen before its button is pressed.
    static constexpr double readingTime = 2;
    // The buttons of the end dialogs that go on to the next level or play the level again.
    static constexpr std::string_view nextButtonName = "Next";
    static constexpr std::string_view retryButtonName = "Retry";
    // The pause panel's button that plays on (a sim run's focus loss opens the panel).
    static constexpr std::string_view resumeButtonName = "Resume";

    explicit Autopilot(Style s = Style::plain) : style(s) {}

    // "plain", "human" or "novice"; nothing for another name.
    static std::optional<Style> styleNamed(std::string_view name);

    // Runs before every frame, ahead of the frame's input phase.
    void beforeFrame();

    // The target the sight is being steered onto, if any.
    FireRaycastTarget* currentTarget() const { return target.get(); }

private:
    static TapToStart* waitingGate(const World& world);
    void tap(TapToStart& gate);
    void answer(Dialog& dialog);
    void press(Vec2 at);
    void release();
    void steer(PlayerPlane& plane, const Camera& camera);
    FireRaycastTarget* pickTarget(const World& world, const PlayerPlane& plane,
                                  const Camera& camera);

    struct GivenUp {
        Ref<FireRaycastTarget> target;
        double until = 0;
    };

    Vec2 aimOffset(double now, const Pace& pace);
    // Whether a finger that lifts now and then is off the screen at `now`.
    bool resting(double now, const Pace& pace);

    Style style;
    Vec2 wander;
    double wanderSince = -1;
    Ref<Dialog> seenDialog;
    double seenSince = 0;
    Ref<FireRaycastTarget> target;
    double aimedSince = 0;
    std::vector<GivenUp> givenUp;
    double nextLift = -1;
    double liftedUntil = -1;
    Vec2 finger;
    bool fingerDown = false;
};

}  // namespace gs
