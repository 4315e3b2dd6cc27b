// Operators on values, compound assignment to a local, and `as` conversions.

#include "script/vm.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrik::script {

namespace {

// The six comparisons of two numbers of one kind; nothing for any other operator.
template <typename T>
std::optional<bool> compare_numbers(Op op, T x, T y) {
    switch (op) {
    case Op::Eq: return x == y;
    case Op::Ne: return x != y;
    case Op::Lt: return x < y;
    case Op::Le: return x <= y;
    case Op::Gt: return x > y;
    case Op::Ge: return x >= y;
    default: return std::nullopt;
    }
}

}  // namespace

bool Vm::binary(Op op, Value& a, const Value& b) {
    Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Int && kb == Kind::Int) {
        std::int64_t x = a.as_int(), y = b.as_int(), r = 0;
        if (std::optional<bool> c = compare_numbers(op, x, y)) {
            a = Value::boolean(*c);
            return true;
        }
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(x, y, &r)) return fail(ErrorKind::Overflow, "integer overflow in " + std::to_string(x) + " + " + std::to_string(y));
            break;
        case Op::Sub:
            if (__builtin_sub_overflow(x, y, &r)) return fail(ErrorKind::Overflow, "integer overflow in " + std::to_string(x) + " - " + std::to_string(y));
            break;
        case Op::Mul:
            if (__builtin_mul_overflow(x, y, &r)) return fail(ErrorKind::Overflow, "integer overflow in " + std::to_string(x) + " * " + std::to_string(y));
            break;
        case Op::Div:
        case Op::Rem:
            if (y == 0) return fail(ErrorKind::DivideByZero, op == Op::Div ? "division by zero" : "remainder of a division by zero");
            if (x == INT64_MIN && y == -1) return fail(ErrorKind::Overflow, "integer overflow in " + std::to_string(x) + (op == Op::Div ? " / -1" : " % -1"));
            r = op == Op::Div ? x / y : x % y;
            break;
        case Op::BitAnd: r = x & y; break;
        case Op::BitOr: r = x | y; break;
        case Op::BitXor: r = x ^ y; break;
        case Op::Shl:
        case Op::Shr:
            if (y < 0 || y > 63) return fail(ErrorKind::Shift, "a shift by " + std::to_string(y) + " is out of range (0 to 63)");
            r = op == Op::Shl ? static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << y) : x >> y;
            break;
        default: return fail(ErrorKind::Type, "unknown operator");
        }
        a = Value::integer(r);
        return true;
    }
    if (ka == Kind::Float && kb == Kind::Float) {
        double x = a.as_float(), y = b.as_float();
        if (std::optional<bool> c = compare_numbers(op, x, y)) {
            a = Value::boolean(*c);
            return true;
        }
        switch (op) {
        case Op::Add: a = Value::floating(x + y); return true;
        case Op::Sub: a = Value::floating(x - y); return true;
        case Op::Mul: a = Value::floating(x * y); return true;
        case Op::Div: a = Value::floating(x / y); return true;
        case Op::Rem: a = Value::floating(std::fmod(x, y)); return true;
        default: break;
        }
    }
    if (op == Op::Eq || op == Op::Ne) {
        int r = equals(a, b);
        if (r < 0) return false;
        a = Value::boolean((r == 1) == (op == Op::Eq));
        return true;
    }
    if (op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge) {
        int c = compare(a, b);
        if (c == 2) return false;
        bool r = c == 3 ? false
                 : op == Op::Lt ? c < 0 : op == Op::Le ? c <= 0 : op == Op::Gt ? c > 0 : c >= 0;
        a = Value::boolean(r);
        return true;
    }
    if (ka == Kind::Bool && kb == Kind::Bool && (op == Op::BitAnd || op == Op::BitOr || op == Op::BitXor)) {
        bool x = a.as_bool(), y = b.as_bool();
        a = Value::boolean(op == Op::BitAnd ? (x && y) : op == Op::BitOr ? (x || y) : (x != y));
        return true;
    }
    if (ka == Kind::Byte && kb == Kind::Byte) {
        int x = a.as_byte(), y = b.as_byte(), r = 0;
        switch (op) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        case Op::Mul: r = x * y; break;
        case Op::Div: case Op::Rem:
            if (y == 0) return fail(ErrorKind::DivideByZero, "division by zero");
            r = op == Op::Div ? x / y : x % y;
            break;
        case Op::BitAnd: r = x & y; break;
        case Op::BitOr: r = x | y; break;
        case Op::BitXor: r = x ^ y; break;
        default: r = -1;
        }
        if (r < 0 || r > 255) return fail(ErrorKind::Overflow, "u8 overflow");
        a = Value::byte(static_cast<std::uint8_t>(r));
        return true;
    }
    if (op == Op::Add && ka == Kind::String && kb == Kind::String) {
        const std::string& x = as<StringObj>(a)->s;
        const std::string& y = as<StringObj>(b)->s;
        if (x.size() > SIZE_MAX / 4 || y.size() > SIZE_MAX / 4) return fail_alloc(SIZE_MAX);
        if (!work((x.size() + y.size()) / 64)) return false;
        StringObj* s = alloc_string(x.size() + y.size());
        if (!s) return false;
        s->s.append(x).append(y);
        a = Value::adopt(Kind::String, s);
        return true;
    }
    static const char* names[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>"};
    int idx = static_cast<int>(op) - static_cast<int>(Op::Add);
    std::string sym = idx >= 0 && idx < 10 ? names[idx] : "?";
    return fail(ErrorKind::Type, "can't apply " + sym + " to " + a_type(a) + " and " + a_type(b));
}

bool Vm::compound_local(std::size_t slot, Op op, Value rhs) {
    Value& target = stack_[slot];
    // s += text appends in place when nothing else holds the string.
    if (op == Op::Add && target.kind() == Kind::String && rhs.kind() == Kind::String && target.obj()->rc == 1) {
        StringObj* s = as<StringObj>(target);
        const std::string& y = as<StringObj>(rhs)->s;
        if (y.size() > SIZE_MAX / 4) return fail_alloc(SIZE_MAX);
        if (!work(y.size() / 64)) return false;
        if (!reserve_string(s, s->s.size() + y.size())) return false;
        s->s.append(y);
        return true;
    }
    Value a = target;
    if (!binary(op, a, rhs)) return false;
    stack_[slot] = std::move(a);
    return true;
}

bool Vm::cast(Value& v, std::int32_t to) {
    switch (v.kind()) {
    case Kind::Int: {
        std::int64_t i = v.as_int();
        if (to == 0) return true;
        if (to == 1) v = Value::floating(static_cast<double>(i));
        else v = Value::byte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(i) & 0xFF));
        return true;
    }
    case Kind::Float: {
        double f = v.as_float();
        if (to == 1) return true;
        double lo = to == 0 ? -9223372036854775808.0 : 0.0;
        double hi = to == 0 ? 9223372036854775807.0 : 255.0;
        std::int64_t i = 0;
        if (std::isnan(f)) i = 0;
        else if (f <= lo) i = to == 0 ? INT64_MIN : 0;
        else if (f >= hi) i = to == 0 ? INT64_MAX : 255;
        else i = static_cast<std::int64_t>(f);
        v = to == 0 ? Value::integer(i) : Value::byte(static_cast<std::uint8_t>(i));
        return true;
    }
    case Kind::Byte: {
        std::uint8_t b = v.as_byte();
        if (to == 0) v = Value::integer(b);
        else if (to == 1) v = Value::floating(b);
        return true;
    }
    default:
        return fail(ErrorKind::Type, "as converts numbers, not " + a_type(v));
    }
}

}  // namespace tavrik::script
