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
    TimerHandle timer = startTimer(
        *this, std::max(timeout, 0),
        [load, url, finish] {
            load->expired = true;
            log::error("dvn 数据加载超时:url:{}", url);
            finish(std::nullopt);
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
        finish(std::nullopt);
        co_return;
    }
    finish(std::move(load->response.body));
}

}  // namespace gs
