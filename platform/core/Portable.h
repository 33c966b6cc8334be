#pragma once

// The few places where the standard libraries of our targets differ: g++ 12's libstdc++ on the
// desktop and ARM, and the older libc++ of the browser build (emscripten 3.1.6), which has
// coroutines only as <experimental/coroutine>, no std::bit_cast and no floating-point
// to_chars/from_chars. Code that needs one of these asks here; everything else is plain C++20.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace gs::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace gs::coro
#else
#include <experimental/coroutine>
namespace gs::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace gs::coro
#endif

#if !defined(_LIBCPP_VERSION)
#define GS_FLOAT_CHARCONV 1
#endif

namespace gs {

// The bits of a value as another type of the same size.
template <class To, class From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The shortest text that reads back as the same float or double, as std::to_chars writes it.
std::string shortestText(float value);
std::string shortestText(double value);

// Reads a whole decimal number as std::from_chars does (no leading space or plus sign, no hex,
// no inf or nan): false unless all of [first, last) is one number in range.
bool parseFloat(const char* first, const char* last, double& out);

}  // namespace gs
