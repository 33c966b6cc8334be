/*
 * Converts floating-point numbers to their shortest exact text and back. With GS_FLOAT_CHARCONV
 * defined, std::to_chars and std::from_chars do the work; otherwise snprintf and strtod are
 * wrapped to follow the same format. Both branches define the same functions, so a change to one
 * needs its match in the other.
 */
#include "platform/core/Portable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace gs {

#ifdef GS_FLOAT_CHARCONV

std::string shortestText(float value) {
    // The longest shortest-form double takes 24 characters, so the buffer suffices and the error
    // code needs no check.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string shortestText(double value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool parseFloat(const char* first, const char* last, double& out) {
    auto r = std::from_chars(first, last, out);
    // For "12x" out receives 12 but the result is false, so out counts only on true.
    return r.ec == std::errc{} && r.ptr == last;
}

#else

namespace {

// to_chars' shortest form: the fewest significant digits that read back exactly, written as
// plain digits or with an exponent, whichever is shorter (plain on a tie).
template <class F>
std::string shortest(F value, int maxDigits) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Zero compares equal to -0, so the sign bit has to be asked for.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    char sci[48];
    int digits = 1;
    // Tries one digit more each time until the text reads back equal: 0.1f stops at one digit. The
    // last count is not tested, since maxDigits digits are enough for any value.
    for (; digits < maxDigits; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (static_cast<F>(std::strtod(sci, nullptr)) == value)
            break;
    }
    // Needed when the loop runs out, because sci then still holds the text with one digit fewer.
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    // The mantissa's digits and the decimal exponent, from d.ddde±XX.
    std::string mantissa;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    const int n = static_cast<int>(mantissa.size());
    std::string scientific = mantissa.substr(0, 1);
    if (n > 1)
        scientific += "." + mantissa.substr(1);
    char exp[8];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp;
    std::string fixed;
    // Three cases by where the point falls: 1500 is "15" with exponent 3 and gains two zeros; 12.5
    // is "125" with exponent 1, split after two digits; 0.0015 is "15" with exponent -3, put after
    // "0.00".
    if (exponent >= n - 1) {
        fixed = mantissa + std::string(static_cast<size_t>(exponent - (n - 1)), '0');
    } else if (exponent >= 0) {
        fixed = mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                mantissa.substr(static_cast<size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    }
    // 100000 becomes "1e+05", five characters against six, while 10000 ties at five and stays
    // plain.
    const std::string& best = scientific.size() < fixed.size() ? scientific : fixed;
    return negative ? "-" + best : best;
}

}  // namespace

std::string shortestText(float value) {
    return shortest(value, 9);
}
std::string shortestText(double value) {
    return shortest(value, 17);
}

bool parseFloat(const char* first, const char* last, double& out) {
    // Only what from_chars' general format reads: [-]digits[.digits][(e|E)[+|-]digits].
    const char* p = first;
    if (p < last && *p == '-')
        ++p;
    const char* digitsStart = p;
    int digits = 0;
    for (; p < last && *p >= '0' && *p <= '9'; ++p)
        ++digits;
    if (p < last && *p == '.')
        for (++p; p < last && *p >= '0' && *p <= '9'; ++p)
            ++digits;
    if (digits == 0 || p == digitsStart)
        return false;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '+' || *e == '-'))
            ++e;
        const char* expDigits = e;
        while (e < last && *e >= '0' && *e <= '9')
            ++e;
        // An 'e' without digits is not consumed, so "1e" fails the whole-range check below.
        if (e > expDigits)
            p = e;
    }
    if (p != last)
        return false;
    // strtod needs a terminating null, which the range does not promise.
    const std::string text(first, last);
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    // ERANGE alone is not enough to refuse: strtod may also set it for tiny subnormal results,
    // which are kept. Only overflow to infinity and underflow to zero fail.
    if (errno == ERANGE && (std::isinf(v) || v == 0))
        return false;
    out = v;
    return true;
}

#endif

}  // namespace gs
