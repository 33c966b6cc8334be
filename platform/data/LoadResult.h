#pragma once

#include <string>
#include <utility>
#include <variant>

namespace gs {

// What went wrong while loading, as the text of the log line it ends up in.
struct LoadFailure {
    std::string text;
};

// A loaded value or the reason it could not be loaded. Loaders pass failures up as values so
// that the outermost caller writes the one log line.
template <class T>
class LoadResult {
public:
    LoadResult(T v) : state(std::in_place_index<0>, std::move(v)) {}
    LoadResult(LoadFailure f) : state(std::in_place_index<1>, std::move(f.text)) {}

    bool ok() const { return state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state); }
    const T& value() const { return std::get<0>(state); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const std::string& error() const { return std::get<1>(state); }

private:
    std::variant<T, std::string> state;
};

}  // namespace gs
