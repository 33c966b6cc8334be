#pragma once

// libcurl, opened the first time something fetches or checks a URL. Linked in, it and the
// two dozen libraries behind it (TLS, Kerberos, LDAP, SSH, ...) would be loaded and relocated
// at every start, a few megabytes resident and milliseconds before the first frame, for
// runs that mostly fetch nothing.

#include <curl/curl.h>

namespace gs {

struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_free) free;
};

// The library's entry points, global set-up done; null (said once in the error log) where
// it cannot be opened, and then nothing is fetched and no URL counts as a web address.
const CurlApi* curlApi();

}  // namespace gs
