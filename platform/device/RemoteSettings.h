#pragma once

// The remote-settings service: boolean switches the game looks up with a default. Values come
// from a JSON object in the data folder and, when a URL is configured, from that URL at start;
// a good answer from the URL replaces the values and is kept in the file for the next run.
// With neither, every lookup gives its default.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace gs {

class Files;
class HttpClient;

class RemoteSettings {
public:
    struct Options {
        std::string url;  // empty: no server
        std::string file = "remote_settings.json";
        std::chrono::milliseconds timeout{10000};
    };
    // Called when a refresh from the server has completed, whether it brought anything or not.
    using RefreshListener =
        std::function<void(bool wasUpdatedFromServer, bool settingsChanged, int serverResponse)>;
    using ListenerId = std::uint64_t;

    RemoteSettings(Files& files, HttpClient& http, Options options);
    ~RemoteSettings();
    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // Reads the file, then asks the server when there is one. The answer arrives through the
    // HTTP client's poll, and with it the refresh notification.
    void start();
    void refresh();

    bool getBool(std::string_view key, bool defaultValue) const;
    bool refreshing() const { return inFlight; }

    ListenerId addRefreshListener(RefreshListener listener);
    void removeRefreshListener(ListenerId id);

private:
    bool parse(std::string_view text, std::string_view source, nlohmann::json& out) const;
    void finished(bool updated, bool changed, int status);

    Files& files;
    HttpClient& http;
    Options options;
    nlohmann::json values = nlohmann::json::object();
    // Keys already reported as holding something other than a boolean, so a lookup made every
    // frame says it once.
    mutable std::set<std::string, std::less<>> wrongTypeSaid;
    bool inFlight = false;
    std::uint64_t request = 0;
    ListenerId nextListener = 1;
    std::vector<std::pair<ListenerId, RefreshListener>> listeners;
};

}  // namespace gs
