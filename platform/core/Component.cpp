/*
 * Hands out type numbers: the first request for a type gets the next one, counting from 0.
 */
#include "platform/core/Component.h"

#include <typeindex>
#include <unordered_map>

namespace gs {

std::uint32_t Component::numberOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, std::uint32_t> numbers;
    return numbers.try_emplace(type, static_cast<std::uint32_t>(numbers.size())).first->second;
}

}  // namespace gs
