/*
 * Accepts a URL only if it has no blanks or control characters and libcurl parses it into an http
 * or https scheme and a host; without libcurl every URL is refused.
 */
#include "platform/device/WebUrl.h"

#include "platform/device/Curl.h"

#include <memory>
#include <string>

namespace gs {

bool isWebUrl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f)
            return false;
    const CurlApi* curl = curlApi();
    if (!curl)
        return false;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl->url(), curl->url_cleanup);
    if (!parsed)
        return false;
    // Flags of 0 let libcurl guess no scheme, so "example.com" fails here.
    if (curl->url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return false;
    auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string out;
        if (curl->url_get(parsed.get(), which, &text, 0) == CURLUE_OK && text)
            out = text;
        curl->free(text);
        return out;
    };
    std::string scheme = part(CURLUPART_SCHEME);
    return (scheme == "http" || scheme == "https") && !part(CURLUPART_HOST).empty();
}

}  // namespace gs
