#include "core/value/value.h"

#include <algorithm>

namespace tavrik {

double value_number(const Value& value) {
    if (const auto* i = value.as_integer()) return static_cast<double>(*i);
    if (const auto* f = value.as_float()) return *f;
    return 0.0;
}

bool same_value(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) return value_number(a) == value_number(b);
    if (a.as_bool() && b.as_bool()) return *a.as_bool() == *b.as_bool();
    if (a.as_text() && b.as_text()) return *a.as_text() == *b.as_text();
    return false;
}

std::size_t value_depth(const Value& value) {
    // Iterative, so a value built deeper than the limit is measured without deep recursion.
    struct Item { const Value* value; std::size_t depth; };
    std::vector<Item> stack{{&value, 1}};
    std::size_t deepest = 0;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, item.depth);
        if (const auto* list = item.value->as_list()) {
            for (const auto& v : *list) stack.push_back({&v, item.depth + 1});
        } else if (const auto* map = item.value->as_map()) {
            for (const auto& [k, v] : *map) stack.push_back({&v, item.depth + 1});
        }
    }
    return deepest;
}

}  // namespace tavrik
