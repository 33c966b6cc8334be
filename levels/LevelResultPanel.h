#pragma once

#include "levels/LevelScore.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/device/Analytics.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gs {

// The part of an end dialog that says how the level went: up to three stars, the score, what
// it was made of, and the best for this level with the stars earned in all. It shows again in
// the new language when the language changes.
class LevelResultPanel final : public Behaviour {
    GS_COMPONENT(LevelResultPanel)
public:
    LevelResultPanel() = default;
    LevelResultPanel(const LevelResultPanel&) = default;

    Ref<Image> star1;
    Ref<Image> star2;
    Ref<Image> star3;
    Asset<Sprite> starOn;
    Asset<Sprite> starOff;
    Ref<Text> score;
    Ref<Text> detail;
    Ref<Text> best;

    void fields(FieldVisitor& v) override;
    void onCreate() override;
    void onDestroy() override;

    // Keeps the result of `level` in the store where it beats the best, shows it on every
    // panel of `dialog`, and gives the parameters the level's progression event carries.
    static Analytics::Parameters record(GameObject& dialog, int level, const LevelScore& result);

    // `bestScore` is the level's best before this result; the line says so when it is beaten.
    void show(const LevelScore& result, int bestScore, int starsTotal);
    void refresh();

private:
    LevelScore shown;
    int previousBest = 0;
    int totalStars = 0;
};

}  // namespace gs
