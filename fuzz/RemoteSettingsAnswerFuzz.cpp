// The remote settings answer on any bytes, the way a run takes it: fetched from a server (a
// loopback one here), compared with what the file held, written over the file, and read back
// from it by the next run. An answer nested too deeply once ran the stack out on this path.

#include "fuzz/FuzzSupport.h"
#include "platform/core/Context.h"
#include "platform/device/Device.h"
#include "platform/device/RemoteSettings.h"

#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex answerLock;
std::string answer;
httplib::Server* server = nullptr;
int port = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gs::fuzz::startEngine();
    // Never stopped or freed, like the engine: the process ends right after the last input.
    server = new httplib::Server;
    server->set_tcp_nodelay(true);
    server->Get("/settings", [](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(answerLock);
        res.set_content(answer, "application/json");
    });
    port = server->bind_to_any_port("127.0.0.1");
    std::thread([] { server->listen_after_bind(); }).detach();
    while (!server->is_running())
        std::this_thread::yield();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    Device& device = service<Device>();
    {
        std::lock_guard lock(answerLock);
        answer = gs::fuzz::textOf(data, size);
    }
    if (!device.files().writeText("remote_settings.json", R"({"ads": true})"))
        std::abort();
    RemoteSettings::Options options;
    options.url = "http://127.0.0.1:" + std::to_string(port) + "/settings";
    {
        RemoteSettings settings(device.files(), device.http(), options);
        settings.start();
        while (settings.refreshing()) {
            device.http().poll();
            std::this_thread::yield();
        }
    }
    RemoteSettings nextRun(device.files(), device.http(), {});
    nextRun.start();
    for (const char* key : {"ads", "banner", ""}) {
        const bool on = nextRun.getBool(key, true), off = nextRun.getBool(key, false);
        if (on != off && (!on || off))
            std::abort();
    }
    return 0;
}
