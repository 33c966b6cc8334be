#include "monetization/ads/TestAdsController.h"

#include "levels/LevelNumberText.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Templates.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace gs {

#ifdef __EMSCRIPTEN__
// A page has one thread (threads would need headers from its host that most static hosts do
// not send): reports are raised at once, in the order they are handed over, as a simulated
// network's are once drained.
class TestAdsController::ReportThread {
public:
    void post(std::function<void()> report) { report(); }
    void drain() {}
};
#else
// The network's own thread: reports are raised there in the order they were handed over.
class TestAdsController::ReportThread {
public:
    ReportThread() : worker([this] { run(); }) {}
    // Reports still queued are dropped, but one already running is finished, since `join` waits
    // for it. The lock is released before the join, because `run` needs it to see `stopping`.
    ~ReportThread() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }
    ReportThread(const ReportThread&) = delete;
    ReportThread& operator=(const ReportThread&) = delete;

    void post(std::function<void()> report) {
        {
            std::lock_guard guard(lock);
            queue.push_back(std::move(report));
            ++posted;
        }
        changed.notify_all();
    }

    // Until every report handed over so far has been raised.
    void drain() {
        std::unique_lock guard(lock);
        // Only reports posted up to now count: with 5 posted and 3 raised it waits for two more. A
        // report must not call this, as it would wait for itself.
        const uint64_t target = posted;
        changed.wait(guard, [&] { return raised >= target || stopping; });
    }

private:
    void run() {
        std::unique_lock guard(lock);
        while (true) {
            changed.wait(guard, [&] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            std::function<void()> report = std::move(queue.front());
            queue.pop_front();
            // The report runs unlocked, so it can post another without deadlock, and it counts as
            // raised only once it has returned.
            guard.unlock();
            report();
            guard.lock();
            ++raised;
            changed.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()> > queue;
    uint64_t posted = 0, raised = 0;
    bool stopping = false;
    std::thread worker;
};
#endif

double TestAdsController::lengthOf(Kind kind) {
    return kind == Kind::RewardVideo ? rewardVideoSeconds : interstitialSeconds;
}

void TestAdsController::bindToGame(bool simulated) {
    AdsControllerBase::bind([simulated](GameObject& holder) -> AdsControllerBase& {
        auto* controller = holder.addComponent<TestAdsController>();
        controller->simulated = simulated;
        return *controller;
    });
}

TestAdsController::TestAdsController() : reports(std::make_unique<ReportThread>()) {}

// A copy is a fresh network: nothing loaded, nothing on screen, a thread of its own.
TestAdsController::TestAdsController(const TestAdsController& o)
    : AdsControllerBase(o), simulated(o.simulated), reports(std::make_unique<ReportThread>()) {}

TestAdsController::~TestAdsController() = default;

// Resetting joins the thread, so reports that captured `this` cannot outlive the controller;
// `raise` then ignores later ones.
void TestAdsController::onDestroy() {
    // No report may reach the game once the network is gone.
    reports.reset();
}

void TestAdsController::raise(std::function<void()> report) {
    if (!reports)
        return;
    reports->post(std::move(report));
    // Raised on the network's thread, but before the frame goes on: the frame a report
    // reaches the game then follows from the frames and the input alone, so a recorded game
    // with ads replays as it was played.
    reports->drain();
}

// A repeated request does not restart the wait: with a `fillDelay` of 2, a load at 10 s is due at
// 12 s and another at 11 s changes nothing.
void TestAdsController::request(Fill& fill) {
    if (!fill.ready && !fill.due)
        fill.due = Time::realtimeSinceStartup() + fillDelay;
}

bool TestAdsController::isInterstitialReady(const std::string&) {
    return interstitial.ready;
}

void TestAdsController::loadInterstitial(const std::string&) {
    request(interstitial);
}

bool TestAdsController::isRewardVideoReady() {
    return video.ready;
}

void TestAdsController::loadRewardedVideo() {
    request(video);
}

bool TestAdsController::isNativeAdReady() {
    return native.ready;
}

void TestAdsController::loadNativeAd() {
    request(native);
}

// Native ads have no place on this game's screens; a shown one is used up.
void TestAdsController::showNativeAd(int) {
    native.ready = false;
}

void TestAdsController::dismissNativeAd() {}

bool TestAdsController::showInterstitial(const std::string&) {
    if (!interstitial.ready || showing) {
        // Whoever asked has stopped the game for this ad; the close lets it go on.
        raise([this] { onInterstitialClosed.invoke(); });
        return false;
    }
    interstitial.ready = false;
    show(Kind::Interstitial, "Ads/TestInterstitial");
    return true;
}

bool TestAdsController::showRewardVideo() {
    if (!video.ready || showing) {
        // Refused like an interstitial: a close and no completion, so the game resumes without a
        // reward.
        raise([this] { onRewardVideoClose.invoke(); });
        return false;
    }
    video.ready = false;
    show(Kind::RewardVideo, "Ads/TestRewardVideo");
    return true;
}

void TestAdsController::show(Kind kind, const char* templatePath) {
    Showing s;
    s.kind = kind;
    s.start = Time::realtimeSinceStartup();
    GameObject* ui = service<World>().instantiate(Templates::load(templatePath), Vec3{},
                                                  Quat::identity(), &gameObject().transform());
    if (ui) {
        s.ui = ui;
        if (GameObject* text = ui->findByPath("Card/Countdown")) {
            s.countdown = text->getComponent<LevelNumberText>();
            if (LevelNumberText* countdown = s.countdown.get())
                countdown->setNumber(static_cast<int>(lengthOf(kind)));
        }
        if (GameObject* close = ui->findByPath("Card/Close")) {
            s.closeButton = close;
            if (auto* button = close->getComponent<Button>())
                button->onClick.add(*this, [this] { finish(false); });
        }
    }
    showing = std::move(s);
    log::info("Test ads: {} shown", kind == Kind::Interstitial ? "interstitial" : "rewarded video");
}

// Ends the current ad once: a second call finds `showing` empty. It is cleared before the report
// goes out, so that an ad asked for on the close is not refused as overlapping.
void TestAdsController::finish(bool completed) {
    if (!showing)
        return;
    const Kind kind = showing->kind;
    if (GameObject* ui = showing->ui.get())
        service<World>().destroy(*ui);
    showing.reset();
    log::info("Test ads: {} closed",
              kind == Kind::Interstitial ? "interstitial" : "rewarded video");
    if (kind == Kind::Interstitial) {
        raise([this] { onInterstitialClosed.invoke(); });
        return;
    }
    // One report carries both, which keeps the completion ahead of the close that pays out on it.
    raise([this, completed] {
        if (completed)
            onRewardVideoComplete.invoke();
        onRewardVideoClose.invoke();
    });
}

// The strip is made once and then only switched on again, until `removeBanner` destroys it.
void TestAdsController::showBanner() {
    if (GameObject* existing = banner.get()) {
        existing->setActive(true);
        return;
    }
    banner = service<World>().instantiate(Templates::load("Ads/TestBanner"), Vec3{},
                                          Quat::identity(), &gameObject().transform());
}

void TestAdsController::setBannerVisibility(bool visible) {
    if (GameObject* strip = banner.get())
        strip->setActive(visible);
}

void TestAdsController::removeBanner() {
    if (GameObject* strip = banner.get())
        service<World>().destroy(*strip);
    banner = nullptr;
}

void TestAdsController::onUpdate() {
    const double now = Time::realtimeSinceStartup();
    auto filled = [now](Fill& fill) {
        // The tiny margin lets a fill due exactly now pass despite rounding.
        if (!fill.due || now + 1e-9 < *fill.due)
            return false;
        fill.due.reset();
        fill.ready = true;
        return true;
    };
    // The base has no loaded callback for interstitials; the game asks for readiness instead.
    filled(interstitial);
    if (filled(video))
        raise([this] { onRewardVideoLoaded.invoke(); });
    if (filled(native))
        raise([this] { onNativeAdLoaded.invoke(); });

    if (!showing)
        return;
    const bool isVideo = showing->kind == Kind::RewardVideo;
    const double left = std::max(0.0, lengthOf(showing->kind) - (now - showing->start));
    // Rounds up, so 2.3 s left shows 3 and 0 appears only at the end. The margin keeps 2 s plus a
    // rounding error from showing as 3.
    if (LevelNumberText* countdown = showing->countdown.get())
        countdown->setNumber(static_cast<int>(std::ceil(left - 1e-9)));
    if (left > 1e-9)
        return;
    // A video, or any ad in simulated mode, ends by itself, and a video that ran to its end counts
    // as completed. Otherwise an interstitial waits for a tap on its close button.
    if (isVideo || simulated) {
        finish(isVideo);
        return;
    }
    if (GameObject* close = showing->closeButton.get())
        close->setActive(true);
    if (LevelNumberText* countdown = showing->countdown.get())
        countdown->gameObject().setActive(false);
}

}  // namespace gs
