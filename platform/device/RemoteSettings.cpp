/*
 * Keeps a JSON object of switches that starts empty, may be filled from the file and is then
 * replaced whole by a good answer from the URL. start() takes the two sources in that order;
 * refresh() only sends the request, and its callback later stores, saves and announces the result
 * through finished(). Text from both sources goes through parse() first, so `values` stays an
 * object, as getBool() needs.
 */
#include "platform/device/RemoteSettings.h"

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/device/Files.h"
#include "platform/device/HttpClient.h"

namespace gs {

RemoteSettings::RemoteSettings(Files& f, HttpClient& h, Options o)
    : files(f), http(h), options(std::move(o)) {}

RemoteSettings::~RemoteSettings() {
    // The request's callback captures `this`, so it must not outlive the object.
    if (inFlight)
        http.cancel(request);
}

bool RemoteSettings::parse(std::string_view text, std::string_view source,
                           nlohmann::json& out) const {
    if (jsonTooDeep(text)) {
        log::error("Remote settings from {} are {}; keeping the defaults", source,
                   jsonTooDeepReason());
        return false;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object either,
    // so one test turns away both broken JSON and a valid `[1]`. `out` is untouched on failure.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        log::error("Remote settings from {} are not a JSON object; keeping the defaults", source);
        return false;
    }
    out = std::move(parsed);
    return true;
}

void RemoteSettings::start() {
    // The file holds what the server sent, so it is never larger than an answer may be; a
    // bigger one is not ours and is not read whole.
    auto read = files.readText(options.file, http.settings().maxBodyBytes);
    if (read.text) {
        nlohmann::json fromFile;
        if (parse(*read.text, options.file, fromFile))
            values = std::move(fromFile);
    } else if (!read.error.empty()) {
        log::error("Remote settings file {} could not be read: {}", options.file, read.error);
    }
    refresh();
}

void RemoteSettings::refresh() {
    if (options.url.empty() || inFlight)
        return;
    inFlight = true;
    request = http.get(options.url, options.timeout, [this](const HttpResponse& response) {
        // Cleared before listeners are told, so a refresh() made by one of them is not dropped as
        // a duplicate.
        inFlight = false;
        int status = static_cast<int>(response.status);
        if (!response.ok()) {
            log::error("Remote settings could not be fetched from {}: {}", options.url,
                       response.errorText);
            finished(false, false, status);
            return;
        }
        nlohmann::json fetched;
        if (!parse(response.body, options.url, fetched)) {
            finished(false, false, status);
            return;
        }
        // Compared before the move overwrites the old values. If the file held {"a":true} and the
        // server sends the same, listeners get updated true, changed false.
        bool changed = fetched != values;
        values = std::move(fetched);
        if (auto written = files.writeText(options.file, values.dump()); !written)
            log::error("Remote settings file {} could not be written: {}", options.file,
                       written.error);
        finished(true, changed, status);
    });
}

void RemoteSettings::finished(bool updated, bool changed, int status) {
    // A snapshot, so listeners may add or remove listeners while being told.
    auto current = listeners;
    // A listener removed during this loop is still called in this round; one added waits for the
    // next.
    for (auto& [id, listener] : current)
        listener(updated, changed, status);
}

bool RemoteSettings::getBool(std::string_view key, bool defaultValue) const {
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    if (!it->is_boolean()) {
        if (wrongTypeSaid.emplace(key).second)
            log::warn("Remote setting \"{}\" is not true or false; the default is used", key);
        return defaultValue;
    }
    return it->get<bool>();
}

RemoteSettings::ListenerId RemoteSettings::addRefreshListener(RefreshListener listener) {
    ListenerId id = nextListener++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoteSettings::removeRefreshListener(ListenerId id) {
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace gs
