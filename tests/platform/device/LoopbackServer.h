#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace gs::test {

// A cpp-httplib server on 127.0.0.1 and a free port, standing in for a remote host.
class LoopbackServer {
public:
    LoopbackServer() { port = server.bind_to_any_port("127.0.0.1"); }
    ~LoopbackServer() {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& routes() { return server; }
    // Call after the routes are in place.
    void start() {
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

}  // namespace gs::test
