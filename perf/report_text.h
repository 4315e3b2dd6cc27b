#pragma once
// Number wording of the timing reports.

#include <cstdint>
#include <string>

namespace tavrik {

// `value` with `decimals` digits after the point, the last one the nearest (exact ties to
// even, as printf and Python's '%.2f' do).
std::string fixed_decimals(double value, int decimals);

// "1023 B", "1 KB", "1.0 MB".
std::string human_bytes(std::uint64_t n);

}  // namespace tavrik
