#pragma once

// Loads the body of a URL as text with an HTTP GET. The manager makes itself on first use of
// `Instance`: an object named "NetManager", kept across scene loads. Each load hands `finish`
// exactly one result on the main thread: the body, or none (with an error line) when the
// request fails, the server answers with an error status, or `timeout` seconds of real time
// pass first; nothing is retried, and a body that comes after the time-out is dropped. A load
// still waiting when the manager is destroyed gets none then, with an error line.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gs {

class NetManager final : public Behaviour {
    GS_COMPONENT(NetManager)

public:
    using Finish = std::function<void(std::optional<std::string>)>;

    static constexpr std::string_view objectName = "NetManager";

    // Needs a running world: the first call builds the manager in it.
    static NetManager& Instance();

    NetManager() = default;
    NetManager(const NetManager& other) : Behaviour(other) {}

    // Returns at once; `finish` is required (a load without one is refused with a log line).
    void loadUrl(std::string url, int timeout, Finish finish);

    void onCreate() override;

private:
    Routine realLoadUrl(std::string url, int timeout, Finish finish);

    static Ref<NetManager> instance;
};

}  // namespace gs
