/*
 * Loads libcurl at run time and fills a table of its function pointers. The first curlApi call
 * opens the library, looks up the entries and runs the global set-up; later calls return the
 * stored result. The outcome is all or nothing: callers get the complete table or null.
 */
#include "platform/device/Curl.h"

#include "platform/core/Log.h"

#include <dlfcn.h>

#include <mutex>

namespace gs {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

// F comes from the member being filled, whose type is taken from the curl header, so the cast
// gives the signature declared there; only the name is checked at run time.
template <class F>
bool resolve(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    if (!out)
        log::error("http: {} has no {}; nothing is fetched", kLibrary, name);
    return out != nullptr;
}

const CurlApi* open() {
    // Kept open for the rest of the process: transfers may run until it ends.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        log::error("http: cannot open {} ({}); nothing is fetched", kLibrary,
                   why ? why : "unknown error");
        return nullptr;
    }
    static CurlApi api;
    // The chain stops at the first missing name, so one gap logs one line and leaves the later
    // members null.
    const bool ok = resolve(library, "curl_global_init", api.global_init) &&
                    resolve(library, "curl_multi_init", api.multi_init) &&
                    resolve(library, "curl_multi_cleanup", api.multi_cleanup) &&
                    resolve(library, "curl_multi_add_handle", api.multi_add_handle) &&
                    resolve(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                    resolve(library, "curl_multi_perform", api.multi_perform) &&
                    resolve(library, "curl_multi_info_read", api.multi_info_read) &&
                    resolve(library, "curl_easy_init", api.easy_init) &&
                    resolve(library, "curl_easy_cleanup", api.easy_cleanup) &&
                    resolve(library, "curl_easy_setopt", api.easy_setopt) &&
                    resolve(library, "curl_easy_getinfo", api.easy_getinfo) &&
                    resolve(library, "curl_easy_strerror", api.easy_strerror) &&
                    resolve(library, "curl_url", api.url) &&
                    resolve(library, "curl_url_cleanup", api.url_cleanup) &&
                    resolve(library, "curl_url_set", api.url_set) &&
                    resolve(library, "curl_url_get", api.url_get) &&
                    resolve(library, "curl_free", api.free);
    if (!ok)
        return nullptr;
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        log::error("http: {} does not start; nothing is fetched", kLibrary);
        return nullptr;
    }
    return &api;
}

}  // namespace

const CurlApi* curlApi() {
    static std::once_flag once;
    static const CurlApi* api = nullptr;
    // Callers on other threads wait here until the first one finishes. A null result is kept as
    // well, so a failed open is not tried again in this process.
    std::call_once(once, [] { api = open(); });
    return api;
}

}  // namespace gs
