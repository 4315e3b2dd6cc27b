#pragma once
// `tavrik::math`: 22 number functions that never fail on a value. What isn't a number reads
// as 0; rounding saturates to the integer range and gives 0 for NaN.

#include <cstdint>

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_math_module(Module& module);

// Nearest with ties away from zero, saturating; 0 for NaN.
std::int64_t round_to_integer(double x);
// IEEE minNum and maxNum: a lone NaN loses; -0 is below +0.
double min_num(double a, double b);
double max_num(double a, double b);

}  // namespace tavrik::script::api
