/*
 * Puts a finished level's score on the end dialog and stores it. record() is the entry point: it
 * updates the store and hands the result to the dialog's panels through show(), which keeps a copy
 * and calls refresh(). Since refresh() draws from that copy alone, a language change can redraw
 * the panel without the level or the store.
 */
#include "levels/LevelResultPanel.h"

#include "platform/core/GameObject.h"
#include "services/LocalizationManager.h"
#include "services/PrefManager.h"

#include <cmath>
#include <string>

namespace gs {

namespace {

// Rounds to the nearest whole: 0.666 gives 67.
long long percent(float share) {
    return std::lround(share * 100);
}

}  // namespace

void LevelResultPanel::fields(FieldVisitor& v) {
    Behaviour::fields(v);
    v.field("star1", star1);
    v.field("star2", star2);
    v.field("star3", star3);
    v.field("starOn", starOn);
    v.field("starOff", starOff);
    v.field("score", score);
    v.field("detail", detail);
    v.field("best", best);
}

void LevelResultPanel::onCreate() {
    LocalizationManager::Instance().onLanguageChanged.add(this, &LevelResultPanel::refresh);
}

// Mirrors onCreate; the pair must name the same object and method for the subscription to be
// found.
void LevelResultPanel::onDestroy() {
    LocalizationManager::Instance().onLanguageChanged.remove(this, &LevelResultPanel::refresh);
}

Analytics::Parameters LevelResultPanel::record(GameObject& dialog, int level,
                                               const LevelScore& result) {
    // Read before recordLevelResult, which may raise the stored best; afterwards a new best would
    // be compared with itself and never announced. The star total is read after it, so that it
    // includes the stars just earned.
    const int bestBefore = PrefManager::getLevelBestScore(level);
    PrefManager::recordLevelResult(level, result.points(), result.stars());
    const int total = PrefManager::getStarsTotal();
    for (LevelResultPanel* panel : dialog.getComponentsInChildren<LevelResultPanel>())
        panel->show(result, bestBefore, total);
    return {{"score", std::to_string(result.points())}, {"stars", std::to_string(result.stars())}};
}

void LevelResultPanel::show(const LevelScore& result, int bestScore, int starsTotal) {
    shown = result;
    previousBest = bestScore;
    totalStars = starsTotal;
    refresh();
}

void LevelResultPanel::refresh() {
    const int earned = shown.stars();
    const Ref<Image>* stars[] = {&star1, &star2, &star3};
    // With two stars earned, star1 and star2 get starOn and star3 gets starOff. An unset image is
    // skipped.
    for (int i = 0; i < 3; ++i)
        if (Image* image = stars[i]->get())
            image->setSprite(i < earned ? starOn : starOff);
    LocalizationManager& texts = LocalizationManager::Instance();
    const int points = shown.points();
    if (Text* t = score.get())
        t->setText(texts.getLocalizeStringFormat("score", points));
    if (Text* t = detail.get()) {
        const long long hits = percent(shown.accuracy());
        auto outOf = [](int part, int whole) {
            return std::to_string(part) + "/" + std::to_string(whole);
        };
        // The two formats take different arguments: the ground text gets kills and accuracy, the
        // air text kills, health and accuracy, in that order.
        if (shown.ground)
            t->setText(texts.getLocalizeStringFormat(
                "score_ground", outOf(shown.targets + shown.soldiers, shown.groundTargets), hits));
        else
            t->setText(texts.getLocalizeStringFormat(
                "score_air", outOf(shown.planes + shown.gunners + shown.carriers, shown.aircraft),
                percent(shown.health), hits));
    }
    if (Text* t = best.get()) {
        // Strictly greater, so equalling the best shows the old best line.
        if (points > previousBest)
            t->setText(texts.getLocalizeStringFormat("score_new_best", totalStars));
        else
            t->setText(texts.getLocalizeStringFormat("score_best", previousBest, totalStars));
    }
}

}  // namespace gs
