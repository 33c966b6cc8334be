#pragma once

#include <string_view>

namespace gs {

// True for an absolute http or https URL with a host. Everything else (file:, javascript:,
// data:, ftp:, relative or malformed text) is refused by the facilities that fetch or open URLs.
bool isWebUrl(std::string_view url);

}  // namespace gs
