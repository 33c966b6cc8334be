// HttpClient in the browser: each GET is one fetch (emscripten's Fetch API). The browser runs
// the transfers on its own; their ends are kept until `poll()` hands them over, so callbacks
// come from the frame loop exactly as with curl on the desktop.

#include "platform/device/HttpClient.h"

#include "platform/device/WebUrl.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace gs {

struct HttpClient::Request {
    Callback done;
    emscripten_fetch_t* fetch = nullptr;
    std::chrono::steady_clock::time_point started;
    std::chrono::milliseconds timeout{0};
    bool finished = false;
    HttpResponse response;
};

namespace {

// Fetches report to the client that started them by request id, so a client gone, or a
// request cancelled, before its fetch ends is simply not found.
std::unordered_map<HttpClient::RequestId, HttpClient*>& owners() {
    static std::unordered_map<HttpClient::RequestId, HttpClient*> map;
    return map;
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Settings{}) {}

HttpClient::HttpClient(Settings settings) : config(std::move(settings)) {}

HttpClient::~HttpClient() {
    for (auto& [id, request] : requests) {
        owners().erase(id);
        if (request->fetch)
            emscripten_fetch_close(request->fetch);
    }
}

HttpClient::RequestId HttpClient::get(const std::string& url, std::chrono::milliseconds timeout,
                                      Callback done) {
    const RequestId id = nextId++;
    auto request = std::make_unique<Request>();
    request->done = std::move(done);
    request->started = std::chrono::steady_clock::now();
    request->timeout = timeout;
    if (!isWebUrl(url)) {
        request->finished = true;
        request->response.error = HttpError::InvalidUrl;
        request->response.errorText = "not an http or https URL";
        requests.emplace(id, std::move(request));
        return id;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout.count() > 0 ? timeout.count() : 0);
    attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    auto ended = [](emscripten_fetch_t* fetch) {
        const auto rid = static_cast<RequestId>(reinterpret_cast<uintptr_t>(fetch->userData));
        auto owner = owners().find(rid);
        // Cancelled or its client gone: whoever dropped it closes the fetch.
        if (owner == owners().end())
            return;
        HttpClient& client = *owner->second;
        auto it = client.requests.find(rid);
        Request& r = *it->second;
        r.fetch = nullptr;
        r.finished = true;
        HttpResponse& out = r.response;
        out.status = fetch->status;
        const bool late =
            std::chrono::steady_clock::now() - r.started >= r.timeout && r.timeout.count() > 0;
        if (fetch->status == 0) {
            out.error = late ? HttpError::Timeout : HttpError::Connection;
            out.errorText = late ? "timed out" : "could not reach the host";
        } else if (fetch->status >= 400) {
            out.error = HttpError::Status;
            out.errorText = "HTTP status " + std::to_string(fetch->status);
        } else if (fetch->numBytes > client.config.maxBodyBytes) {
            out.error = HttpError::TooLarge;
            out.errorText = "the body is larger than the cap";
        } else {
            out.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
        emscripten_fetch_close(fetch);
    };
    attr.onsuccess = ended;
    attr.onerror = ended;
    owners()[id] = this;
    Request& r = *request;
    requests.emplace(id, std::move(request));
    r.fetch = emscripten_fetch(&attr, url.c_str());
    return id;
}

void HttpClient::cancel(RequestId id) {
    auto it = requests.find(id);
    if (it == requests.end())
        return;
    owners().erase(id);
    if (it->second->fetch)
        emscripten_fetch_close(it->second->fetch);
    requests.erase(it);
}

void HttpClient::poll() {
    std::vector<RequestId> ready;
    for (const auto& [id, request] : requests)
        if (request->finished)
            ready.push_back(id);
    // In the order they were made, as the desktop's client hands them over.
    std::sort(ready.begin(), ready.end());
    for (RequestId id : ready) {
        auto it = requests.find(id);
        if (it == requests.end())
            continue;
        std::unique_ptr<Request> request = std::move(it->second);
        requests.erase(it);
        owners().erase(id);
        if (request->done)
            request->done(request->response);
    }
}

}  // namespace gs
