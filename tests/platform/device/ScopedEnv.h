/*
 * Overrides one environment variable for the lifetime of an object, then puts back the earlier
 * value or absence.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace gs::test {

// Sets (or, with nullptr, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : key(name) {
        // Copied into a string, as setenv() may invalidate the pointer.
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(key, previous->c_str(), 1);
        else
            unsetenv(key);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object.
    const char* key;
    std::optional<std::string> previous;
};

}  // namespace gs::test
