#include "monetization/ads/ButtonVideo.h"

#include "monetization/ads/AdsManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace gs {

void ButtonVideo::fields(FieldVisitor& v) {
    ButtonBase::fields(v);
    v.field("VideoFrom", VideoFrom);
    v.field("loading", loading);
    v.field("content", content);
}

void ButtonVideo::onCreate() {
    ButtonBase::onCreate();
    AdsManager& ads = AdsManager::Instance();
    ads.onRewardVideoLoaded.add(this, &ButtonVideo::onVideoLoaded);
    ads.onRewardVideoComplete.add(this, &ButtonVideo::onVideoReward);
    ads.onRewardVideoClose.add(this, &ButtonVideo::onVideoClosed);
}

void ButtonVideo::onDestroy() {
    // At the end of a run the manager may be gone first; its lists went with it.
    AdsManager* ads = AdsManager::existing();
    if (!ads)
        return;
    ads->onRewardVideoLoaded.remove(this, &ButtonVideo::onVideoLoaded);
    ads->onRewardVideoComplete.remove(this, &ButtonVideo::onVideoReward);
    ads->onRewardVideoClose.remove(this, &ButtonVideo::onVideoClosed);
}

void ButtonVideo::onStart() {
    ButtonBase::onStart();
    updateStatus();
}

void ButtonVideo::updateStatus() {
    AdsManager& ads = AdsManager::Instance();
    // A button no video can ever fill would wait on its spinner for good: it is not shown
    // until one can come (the ads switched back on).
    const bool offered = ads.canGetRewardVideo();
    if (!offered || hiddenForNoVideo) {
        hiddenForNoVideo = !offered;
        gameObject().setActive(offered);
        if (!offered)
            return;
    }
    const bool ready = ads.isRewardVideoReady();
    // A watched or skipped video is used up; the next one is asked for at once, so the button
    // fills again.
    if (!ready)
        ads.loadRewardVideo();
    if (GameObject* waiting = loading.get())
        waiting->setActive(!ready);
    if (GameObject* normal = content.get())
        normal->setActive(ready);
    if (Button* button = btn.get())
        button->interactable = ready;
}

// If the video is no longer ready the manager refuses and nothing is granted.
void ButtonVideo::OnClick() {
    AdsManager::Instance().showRewardVideo(VideoFrom);
}

void ButtonVideo::onVideoLoaded() {
    updateStatus();
}

void ButtonVideo::onVideoClosed(const std::string&) {
    updateStatus();
}

// A completion reaches each subscribed button, whatever video it was for; the tag picks the one to
// reward. Buttons sharing a tag are all rewarded.
void ButtonVideo::onVideoReward(const std::string& from) {
    if (from == VideoFrom)
        onRewarded();
}

}  // namespace gs
