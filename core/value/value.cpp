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

}  // namespace tavrik
