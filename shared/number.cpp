#include "shared/number.h"

namespace tavrik {

std::string group_digits(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::size_t from_right = digits.size() - i;
        if (i > 0 && from_right % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace tavrik
