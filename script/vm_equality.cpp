// Equality, order and pattern matching of values.

#include "script/vm.h"

#include <cmath>
#include <string>

namespace tavrik::script {

int Vm::equals_at(const Value& a, const Value& b, int depth) {
    if (depth > kMaxValueDepth) {
        fail(ErrorKind::Depth, "it nests more than " + std::to_string(kMaxValueDepth) +
                                   " deep (or holds itself), so it can't be compared");
        return -1;
    }
    if (!work(1)) return -1;
    Kind ka = a.kind(), kb = b.kind();
    if (ka != kb) {
        bool na = ka == Kind::Int || ka == Kind::Float || ka == Kind::Byte;
        bool nb = kb == Kind::Int || kb == Kind::Float || kb == Kind::Byte;
        if (na && nb) {
            fail(ErrorKind::Type, "can't compare " + a_type(a) + " with " + a_type(b) + "; convert with as");
            return -1;
        }
        if (ka == Kind::Unit && kb == Kind::Tuple) return as<ListObj>(b)->items.empty() ? 1 : 0;
        if (kb == Kind::Unit && ka == Kind::Tuple) return as<ListObj>(a)->items.empty() ? 1 : 0;
        return 0;
    }
    switch (ka) {
    case Kind::Unit: return 1;
    case Kind::Bool: return a.as_bool() == b.as_bool();
    case Kind::Byte: return a.as_byte() == b.as_byte();
    case Kind::Char: return a.as_char() == b.as_char();
    case Kind::Int: return a.as_int() == b.as_int();
    case Kind::Float: return a.as_float() == b.as_float();
    case Kind::String: {
        const std::string& x = as<StringObj>(a)->s;
        const std::string& y = as<StringObj>(b)->s;
        if (!work(x.size() / 64)) return -1;
        return x == y;
    }
    case Kind::Bytes: return as<BytesObj>(a)->bytes == as<BytesObj>(b)->bytes;
    case Kind::Vec:
    case Kind::Tuple: {
        const auto& x = as<ListObj>(a)->items;
        const auto& y = as<ListObj>(b)->items;
        if (x.size() != y.size()) return 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            int r = equals_at(x[i], y[i], depth + 1);
            if (r != 1) return r;
        }
        return 1;
    }
    case Kind::Object: {
        const auto& x = as<ObjectObj>(a)->map;
        const auto& y = as<ObjectObj>(b)->map;
        if (x.size() != y.size()) return 0;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first) return 0;
            int r = equals_at(i->second, j->second, depth + 1);
            if (r != 1) return r;
        }
        return 1;
    }
    case Kind::Option:
        if (a.is_none() || b.is_none()) return a.is_none() && b.is_none();
        return equals_at(as<BoxObj>(a)->inner, as<BoxObj>(b)->inner, depth + 1);
    case Kind::Result:
        if (as<BoxObj>(a)->ok != as<BoxObj>(b)->ok) return 0;
        return equals_at(as<BoxObj>(a)->inner, as<BoxObj>(b)->inner, depth + 1);
    case Kind::Variant:
        fail(ErrorKind::Type, a_type(a) + " can't be compared with ==; match on its variants");
        return -1;
    default:
        fail(ErrorKind::Type, a_type(a) + " can't be compared with ==");
        return -1;
    }
}

int Vm::equals(const Value& a, const Value& b) { return equals_at(a, b, 0); }

int Vm::compare(const Value& a, const Value& b) {
    if (a.kind() == b.kind()) {
        switch (a.kind()) {
        case Kind::Int: return a.as_int() < b.as_int() ? -1 : a.as_int() > b.as_int();
        case Kind::Byte: return a.as_byte() < b.as_byte() ? -1 : a.as_byte() > b.as_byte();
        case Kind::Char: return a.as_char() < b.as_char() ? -1 : a.as_char() > b.as_char();
        case Kind::Bool: return a.as_bool() < b.as_bool() ? -1 : a.as_bool() > b.as_bool();
        case Kind::Float: {
            double x = a.as_float(), y = b.as_float();
            if (std::isnan(x) || std::isnan(y)) return 3;  // unordered
            return x < y ? -1 : x > y;
        }
        case Kind::String: {
            int c = as<StringObj>(a)->s.compare(as<StringObj>(b)->s);
            return c < 0 ? -1 : c > 0;
        }
        default: break;
        }
    }
    fail(ErrorKind::Type, "can't order " + a_type(a) + " and " + a_type(b));
    return 2;
}

bool Vm::pattern_eq(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case Kind::String: return as<StringObj>(a)->s == as<StringObj>(b)->s;
    case Kind::Bytes: return as<BytesObj>(a)->bytes == as<BytesObj>(b)->bytes;
    case Kind::Int: return a.as_int() == b.as_int();
    case Kind::Float: return a.as_float() == b.as_float();
    case Kind::Bool: return a.as_bool() == b.as_bool();
    case Kind::Char: return a.as_char() == b.as_char();
    case Kind::Byte: return a.as_byte() == b.as_byte();
    default: return false;
    }
}

}  // namespace tavrik::script
