#pragma once

// HTTP GET on libcurl's multi interface. Nothing runs in a thread of ours: transfers advance
// when the frame loop calls `poll()`, and results are delivered from inside `poll()` on the
// calling thread, never from `get()` itself.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gs {

struct CurlApi;

enum class HttpError {
    None,
    InvalidUrl,  // not an http or https URL
    Connection,  // could not resolve, connect or talk to the host
    Timeout,     // the request's own time-out passed
    Status,      // the server answered with an HTTP error status (400 and up)
    Protocol,    // the answer was not HTTP, or broke its rules
    TooLarge,    // the body went past the size cap
    Other,
};

struct HttpResponse {
    HttpError error = HttpError::None;
    long status = 0;        // HTTP status, 0 when no answer came
    std::string body;       // the body as text (empty on failure)
    std::string errorText;  // what went wrong, for the log; empty on success

    bool ok() const { return error == HttpError::None; }
};

class HttpClient {
public:
    struct Settings {
        size_t maxBodyBytes = 1024 * 1024;
        std::string userAgent = "gunsight";
    };
    using RequestId = std::uint64_t;
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    explicit HttpClient(Settings settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; `done` is called exactly once from a later `poll()`, unless cancelled.
    RequestId get(const std::string& url, std::chrono::milliseconds timeout, Callback done);
    // Drops a request; its callback is never called.
    void cancel(RequestId id);
    // Advances every transfer without blocking and delivers the finished ones.
    void poll();
    size_t pending() const { return requests.size(); }
    const Settings& settings() const { return config; }

private:
    struct Request;
    static size_t collectBody(char* data, size_t size, size_t count, void* user);
    static void finishTransfer(Request& request, int code);
    // Starts curl on the first transfer; false if it cannot.
    bool ensureMulti();

    Settings config;
    const CurlApi* curl = nullptr;
    void* multi = nullptr;
    bool multiFailed = false;
    RequestId nextId = 1;
    std::unordered_map<RequestId, std::unique_ptr<Request>> requests;
};

}  // namespace gs
