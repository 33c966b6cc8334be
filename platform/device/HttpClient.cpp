/*
 * Runs GETs on libcurl's multi interface, reached through the table curlApi() returns. get() puts
 * a Request in the map, either attached to a curl transfer or already finished with an error.
 * poll() lets curl move data, during which collectBody gathers the body, then has finishTransfer
 * turn curl's result into a response, and finally runs the callbacks of finished requests. curl
 * holds raw pointers into a Request while its easy handle lives, so cancel(), poll() and the
 * destructor detach and clean up the handle before the Request is freed.
 */
#include "platform/device/HttpClient.h"

#include "platform/device/Curl.h"
#include "platform/device/WebUrl.h"

#include <algorithm>
#include <mutex>

namespace gs {

// Held by unique_ptr so that its address stays put when the map rehashes; curl keeps that address
// for the length of the transfer. `easy` stays null for a request that was refused.
struct HttpClient::Request {
    RequestId id = 0;
    CURL* easy = nullptr;
    Callback done;
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    bool finished = false;
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t HttpClient::collectBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    size_t bytes = size * count;
    // A body of exactly the cap passes. With a cap of 1000 and 900 bytes held, a chunk of 100 is
    // taken, while one of 101 ends the transfer.
    if (request->body.size() + bytes > request->cap) {
        request->tooLarge = true;
        return 0;  // makes curl abort the transfer with a write error
    }
    request->body.append(data, bytes);
    return bytes;
}

namespace {

HttpError classify(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpError::Connection;
        // URLs are checked before a transfer starts, so curl refusing a protocol means the
        // answer: a reply that is not HTTP at all (curl calls it HTTP/0.9), or a redirect to
        // a scheme that is not followed.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpError::Protocol;
        case CURLE_URL_MALFORMAT:
            return HttpError::InvalidUrl;
        default:
            return HttpError::Other;
    }
}

}  // namespace

// Static, so it fetches the curl table itself. The status is filled in on failure too: a transfer
// that times out halfway through its body can carry both 200 and Timeout.
void HttpClient::finishTransfer(Request& r, int result) {
    const CurlApi* curl = curlApi();
    auto code = static_cast<CURLcode>(result);
    HttpResponse& out = r.response;
    curl->easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &out.status);
    // Tested before the result code, because the abort from collectBody reaches here as a plain
    // write error, which classify would turn into Other.
    if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        out.error = HttpError::TooLarge;
        out.errorText = "response body larger than " + std::to_string(r.cap) + " bytes";
    } else if (code != CURLE_OK) {
        out.error = classify(code);
        out.errorText = r.errorBuffer[0] ? r.errorBuffer : curl->easy_strerror(code);
    } else if (out.status >= 400) {
        // curl counts a 404 as a successful transfer, so the status has to be checked here. The
        // body that came with it is not passed on.
        out.error = HttpError::Status;
        out.errorText = "HTTP status " + std::to_string(out.status);
    } else {
        out.body = std::move(r.body);
    }
    r.finished = true;
}

HttpClient::HttpClient() : HttpClient(Settings{}) {}

HttpClient::HttpClient(Settings settings) : config(std::move(settings)) {}

bool HttpClient::ensureMulti() {
    // curl is opened, and sets up its TLS library, with the first transfer; a run that
    // fetches nothing never pays for that.
    if (!multi && !multiFailed) {
        curl = curlApi();
        multi = curl ? curl->multi_init() : nullptr;
        // A failure is remembered, so later calls return false at once instead of trying again.
        multiFailed = multi == nullptr;
    }
    return multi != nullptr;
}

HttpClient::~HttpClient() {
    if (!multi)
        return;
    for (auto& [id, request] : requests) {
        if (!request->easy)
            continue;
        curl->multi_remove_handle(static_cast<CURLM*>(multi), request->easy);
        curl->easy_cleanup(request->easy);
    }
    curl->multi_cleanup(static_cast<CURLM*>(multi));
}

HttpClient::RequestId HttpClient::get(const std::string& url, std::chrono::milliseconds timeout,
                                      Callback done) {
    auto request = std::make_unique<Request>();
    request->id = nextId++;
    request->done = std::move(done);
    request->cap = config.maxBodyBytes;
    RequestId id = request->id;

    // Stores the request as already finished, so the caller still gets an id and hears of the
    // error from the next poll(). `id` is a copy because `request` is moved from here.
    auto refuse = [&](HttpError error, std::string text) {
        request->response.error = error;
        request->response.errorText = std::move(text);
        request->finished = true;
        requests.emplace(id, std::move(request));
        return id;
    };
    if (!isWebUrl(url))
        return refuse(HttpError::InvalidUrl, "only http and https URLs are fetched");
    // ensureMulti comes first: it sets `curl`, which may be null when it returns false.
    CURL* easy = ensureMulti() ? curl->easy_init() : nullptr;
    if (!easy)
        return refuse(HttpError::Other, "could not start an HTTP transfer");

    // curl reads 0 as no time-out at all, so zero and negative values become 1 ms.
    long ms = std::max<long>(1, static_cast<long>(timeout.count()));
    curl->easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Redirects are followed, but never to a scheme other than the two we accept.
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl->easy_setopt(easy, CURLOPT_USERAGENT, config.userAgent.c_str());
    // Turns down a body whose announced length is over the cap before it is downloaded;
    // collectBody catches those that announce none.
    curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                      static_cast<curl_off_t>(config.maxBodyBytes));
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collectBody);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer);
    curl->easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    if (curl->multi_add_handle(static_cast<CURLM*>(multi), easy) != CURLM_OK) {
        curl->easy_cleanup(easy);
        return refuse(HttpError::Other, "could not start an HTTP transfer");
    }
    // Set only once the handle is attached, so a non-null `easy` means there is a handle to detach
    // and clean up.
    request->easy = easy;
    requests.emplace(id, std::move(request));
    return id;
}

void HttpClient::cancel(RequestId id) {
    auto it = requests.find(id);
    if (it == requests.end())
        return;
    if (it->second->easy) {
        curl->multi_remove_handle(static_cast<CURLM*>(multi), it->second->easy);
        curl->easy_cleanup(it->second->easy);
    }
    requests.erase(it);
}

void HttpClient::poll() {
    if (requests.empty())
        return;
    auto* m = static_cast<CURLM*>(multi);
    // Null when all requests so far were refused before curl was started; those are still
    // delivered below.
    if (m) {
        int running = 0;
        curl->multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* msg = curl->multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Request* request = nullptr;
            // Gives back the Request pointer that get() stored on the handle.
            curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
            if (request)
                finishTransfer(*request, msg->data.result);
        }
    }
    // Take the finished requests out before calling anyone, so callbacks may start or cancel
    // requests freely.
    std::vector<std::unique_ptr<Request>> finished;
    for (auto it = requests.begin(); it != requests.end();) {
        if (!it->second->finished) {
            ++it;
            continue;
        }
        if (it->second->easy) {
            // Done after the message loop, since removing a handle invalidates the message curl
            // returned for it.
            curl->multi_remove_handle(m, it->second->easy);
            curl->easy_cleanup(it->second->easy);
            it->second->easy = nullptr;
        }
        finished.push_back(std::move(it->second));
        it = requests.erase(it);
    }
    // The map has no useful order; ids grow with each get(), so callbacks run in the order the
    // requests were made.
    std::sort(finished.begin(), finished.end(),
              [](const auto& a, const auto& b) { return a->id < b->id; });
    for (auto& request : finished)
        if (request->done)
            request->done(request->response);
}

}  // namespace gs
