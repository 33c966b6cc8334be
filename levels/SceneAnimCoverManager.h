#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/render/Animator.h"
#include "platform/time/Routine.h"

#include <functional>
#include <string>

namespace gs {

// The covered scene change between levels. It sits on the cover of the persistent root, so it
// lives for the whole run. A request brings the cover over the screen (trigger start); the
// cover's animation calls onFadeOutEnd once the screen is hidden, the scene changes behind it,
// and a frame after the target scene has loaded the cover leaves (trigger end).
class SceneAnimCoverManager final : public Behaviour {
    GS_COMPONENT(SceneAnimCoverManager)
public:
    SceneAnimCoverManager() = default;
    SceneAnimCoverManager(const SceneAnimCoverManager&) = default;

    // The live manager; empty once it is gone.
    static inline Ref<SceneAnimCoverManager> Instance;

    // Runs just before the scene switch, when a caller sets it.
    std::function<void()> actionBeforeLoadScene;
    // The cover's animator, with the triggers start and end.
    Ref<Animator> coverAnim;
    // What the running or last transition loads.
    std::string sceneName;
    // From the request until the cover starts to leave; requests meanwhile are dropped.
    bool isAnimating = false;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onDestroy() override;

    void LoadScene(const std::string& name);
    void onFadeOutEnd();
    void fadeIn();

private:
    void onSceneLoaded(const std::string& name);
    Routine uncover();
};

}  // namespace gs
