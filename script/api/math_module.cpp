#include "script/api/math_module.h"

#include <cmath>
#include <limits>

#include "script/api/api_support.h"
#include "script/api/install_api.h"

namespace tavrik::script::api {

namespace {

// Only integers and floats are numbers; anything else reads as 0.
double number_arg(const Value& v) {
    if (v.kind() == Kind::Int) return static_cast<double>(v.as_int());
    if (v.kind() == Kind::Float) return v.as_float();
    return 0.0;
}

std::int64_t saturate(double rounded) {
    if (std::isnan(rounded)) return 0;
    if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

NativeFunction unary(const char* name, Unary f) {
    return module_fn(name, 1, [f](Vm&, std::span<Value> args, Value& out) {
        out = Value::floating(f(number_arg(args[0])));
        return true;
    });
}

NativeFunction binary(const char* name, Binary f) {
    return module_fn(name, 2, [f](Vm&, std::span<Value> args, Value& out) {
        out = Value::floating(f(number_arg(args[0]), number_arg(args[1])));
        return true;
    });
}

NativeFunction to_integer(const char* name, std::int64_t (*f)(double)) {
    return module_fn(name, 1, [f](Vm&, std::span<Value> args, Value& out) {
        out = Value::integer(f(number_arg(args[0])));
        return true;
    });
}

}  // namespace

std::int64_t round_to_integer(double x) { return saturate(std::round(x)); }

double min_num(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

double max_num(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

Result<void> install_math_module(Module& module) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("pi", 0, [](Vm&, std::span<Value>, Value& out) {
        out = Value::floating(3.141592653589793);
        return true;
    }));
    fns.push_back(unary("sin", [](double x) { return std::sin(x); }));
    fns.push_back(unary("cos", [](double x) { return std::cos(x); }));
    fns.push_back(unary("tan", [](double x) { return std::tan(x); }));
    fns.push_back(unary("asin", [](double x) { return std::asin(x); }));
    fns.push_back(unary("acos", [](double x) { return std::acos(x); }));
    fns.push_back(unary("atan", [](double x) { return std::atan(x); }));
    fns.push_back(binary("atan2", [](double y, double x) { return std::atan2(y, x); }));
    fns.push_back(binary("hypot", [](double x, double y) { return std::hypot(x, y); }));
    fns.push_back(unary("radians", [](double x) { return x * 0.017453292519943295; }));
    fns.push_back(unary("degrees", [](double x) { return x * 57.29577951308232; }));
    fns.push_back(unary("exp", [](double x) { return std::exp(x); }));
    fns.push_back(unary("ln", [](double x) { return std::log(x); }));
    fns.push_back(unary("log10", [](double x) { return std::log10(x); }));
    fns.push_back(to_integer("round", round_to_integer));
    fns.push_back(to_integer("floor", [](double x) { return saturate(std::floor(x)); }));
    fns.push_back(to_integer("ceil", [](double x) { return saturate(std::ceil(x)); }));
    fns.push_back(unary("float", [](double x) { return x; }));
    fns.push_back(unary("abs", [](double x) { return std::fabs(x); }));
    fns.push_back(binary("min", min_num));
    fns.push_back(binary("max", max_num));
    fns.push_back(module_fn("clamp", 3, [](Vm&, std::span<Value> args, Value& out) {
        double x = number_arg(args[0]), a = number_arg(args[1]), b = number_arg(args[2]);
        double low = min_num(a, b), high = max_num(a, b);
        out = Value::floating(min_num(max_num(x, low), high));
        return true;
    }));
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
