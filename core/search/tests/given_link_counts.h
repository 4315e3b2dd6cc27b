#pragma once
// Test helper: link counts given name by name, as that many notes linking to each name.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "core/search/search_index.h"

namespace tavrik {

inline LinkCounts given_link_counts(std::initializer_list<std::pair<std::string, std::uint32_t>> counts) {
    LinkCounts out;
    for (const auto& [name, count] : counts) {
        for (std::uint32_t i = 0; i < count; ++i) out.add_note(std::span(&name, 1));
    }
    return out;
}

}  // namespace tavrik
