#include "services/NetManager.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/time/Timer.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace gs {

namespace {

// What the routine, its timer and its request share; the request's callback may outlive the
// routine's frame until it is cancelled.
struct Load {
    bool completed = false;
    bool expired = false;
    HttpResponse response;
};

// Hands `finish` the load's one result: the first result wins. A load whose routine ends
// without one (its manager destroyed mid-wait) is reported as failed when the last holder
// lets go, so the caller is never left waiting.
class Delivery {
public:
    Delivery(std::string u, NetManager::Finish f) : url(std::move(u)), finish(std::move(f)) {}
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
    ~Delivery() {
        if (!finish)
            return;
        log::error("dvn 数据加载失败:url:{}\n error:{}", url,
                   "the NetManager was destroyed before the load finished");
        (*this)(std::nullopt);
    }

    void operator()(std::optional<std::string> body) {
        if (!finish)
            return;
        NetManager::Finish once = std::move(finish);
        finish = nullptr;
        once(std::move(body));
    }

private:
    std::string url;
    NetManager::Finish finish;
};

// Cancels the request when the routine ends, however it ends, so no transfer runs on for a
// load that is over.
struct RequestGuard {
    HttpClient::RequestId id = 0;
    ~RequestGuard() { service<Device>().http().cancel(id); }
};

}  // namespace

Ref<NetManager> NetManager::instance;

NetManager& NetManager::Instance() {
    if (NetManager* existing = instance.get())
        return *existing;
    GameObject* holder = service<World>().createObject(std::string(objectName));
    holder->keepAcrossScenes();
    auto* manager = holder->addComponent<NetManager>();
    instance = manager;
    return *manager;
}

void NetManager::onCreate() {
    if (NetManager* existing = instance.get(); existing && existing != this) {
        log::warn("A second NetManager on \"{}\" is removed; the game keeps the first one",
                  gameObject().name());
        service<World>().destroy(*this);
        return;
    }
    instance = this;
}

void NetManager::loadUrl(std::string url, int timeout, Finish finish) {
    if (!finish) {
        log::error("NetManager: a load without a finish callback is refused: {}", url);
        return;
    }
    startRoutine(*this, realLoadUrl(std::move(url), timeout, std::move(finish)));
}

Routine NetManager::realLoadUrl(std::string url, int timeout, Finish finish) {
    auto load = std::make_shared<Load>();
    auto deliver = std::make_shared<Delivery>(url, std::move(finish));
    TimerHandle timer = startTimer(
        *this, std::max(timeout, 0),
        [load, url, deliver] {
            load->expired = true;
            log::error("dvn 数据加载超时:url:{}", url);
            (*deliver)(std::nullopt);
        },
        Timeline::Real);
    RequestGuard request;
    request.id = service<Device>().http().get(url, std::chrono::seconds(std::max(timeout, 0)),
                                              [load](const HttpResponse& response) {
                                                  load->response = response;
                                                  load->completed = true;
                                              });
    while (!load->completed && !load->expired)
        co_await nextFrame();
    if (load->expired)
        co_return;
    timer.cancel();
    if (!load->response.ok()) {
        log::error("dvn 数据加载失败:url:{}\n error:{}", url, load->response.errorText);
        (*deliver)(std::nullopt);
        co_return;
    }
    (*deliver)(std::move(load->response.body));
}

}  // namespace gs
