#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace gs {

// The help that says how to steer and fire: by touch, with the keys and with a game
// controller. It shows by itself over the first level of a fresh install, until the first
// tap, and the store remembers that it was seen; the pause panel's "How to play" shows it
// again. The first time, that tap also starts the level, as a tap on the waiting
// tap-to-start gate would. It lives on the persistent root, over the dialogs and under the
// scene cover.
class HowToPlay final : public Behaviour {
    GS_COMPONENT(HowToPlay)
public:
    HowToPlay() = default;
    HowToPlay(const HowToPlay&) = default;

    static inline Ref<HowToPlay> Instance;

    // The help's screen, inactive while it is not shown; a tap anywhere on it calls onTap.
    Ref<GameObject> screen;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onDestroy() override;

    // Shows it over a level that has just begun, when the store says it was never seen.
    static void showIfNew();
    void show(bool starting);
    bool showing() const;
    void onTap();

private:
    // Shown over a level that waits for its first tap.
    bool startsLevel = false;
};

}  // namespace gs
