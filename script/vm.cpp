#include "script/vm.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "core/markdown/unicode_text.h"

namespace tavrik::script {

std::string describe(const VmError& e) { return e.place.empty() ? e.text : e.place + ": " + e.text; }

namespace {

std::string float_text(double f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

// `bytes`: every byte past ASCII is escaped too, so the text is UTF-8 whatever the bytes are.
void quote(std::string& out, std::string_view s, bool bytes = false) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F || (bytes && c >= 0x80)) {
                static const char* hex = "0123456789abcdef";
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace

Vm::Vm(std::shared_ptr<const Unit> unit, std::shared_ptr<const Context> context)
    : unit_(std::move(unit)), context_(std::move(context)) {}

Vm::~Vm() {
    stack_.clear();
    frames_.clear();
}

// ---- errors and allocation ----

bool Vm::fail(ErrorKind kind, std::string text) {
    if (!failed_) {
        error_.kind = kind;
        error_.text = std::move(text);
        error_.place.clear();
        failed_ = true;
    }
    return false;
}

bool Vm::fail_alloc(std::size_t bytes) {
    std::string size = bytes >= SIZE_MAX / 4 ? "too many" : std::to_string(bytes);
    return fail(ErrorKind::Allocation, "memory allowance exceeded: an allocation of " + size +
                                           " bytes was refused with " + std::to_string(current_limits().allowance) +
                                           " bytes left");
}

bool Vm::work(std::uint64_t units) {
    if (charge_budget(units)) return true;
    return fail(ErrorKind::Budget, "the instruction budget ran out");
}

StringObj* Vm::alloc_string(std::size_t capacity) {
    StringObj* s = heap_.make<StringObj>(capacity);
    if (!s) {
        fail_alloc(capacity + sizeof(StringObj));
        return nullptr;
    }
    s->s.reserve(capacity);
    return s;
}

ListObj* Vm::alloc_list(Kind kind, std::size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(Value) / 2) {
        fail_alloc(SIZE_MAX);
        return nullptr;
    }
    ListObj* l = heap_.make<ListObj>(capacity * sizeof(Value), kind);
    if (!l) {
        fail_alloc(capacity * sizeof(Value) + sizeof(ListObj));
        return nullptr;
    }
    l->items.reserve(capacity);
    return l;
}

bool Vm::make_string(std::string_view s, Value& out) {
    if (s.size() >= 4096 && !work(s.size() / 64)) return false;
    StringObj* o = alloc_string(s.size());
    if (!o) return false;
    o->s.assign(s);
    out = Value::adopt(Kind::String, o);
    return true;
}

bool Vm::make_bytes(std::string_view s, Value& out) {
    BytesObj* o = heap_.make<BytesObj>(s.size());
    if (!o) return fail_alloc(s.size() + sizeof(BytesObj));
    o->bytes.assign(s.begin(), s.end());
    out = Value::adopt(Kind::Bytes, o);
    return true;
}

bool Vm::make_box(Kind kind, bool ok, Value inner, Value& out) {
    BoxObj* o = heap_.make<BoxObj>(0, kind);
    if (!o) return fail_alloc(sizeof(BoxObj));
    o->inner = std::move(inner);
    o->ok = ok;
    out = Value::adopt(kind, o);
    return true;
}

bool Vm::make_object(Value& out) {
    ObjectObj* o = heap_.make<ObjectObj>(0);
    if (!o) return fail_alloc(sizeof(ObjectObj));
    out = Value::adopt(Kind::Object, o);
    return true;
}

bool Vm::make_host(std::uint32_t type, std::vector<Value> fields, std::shared_ptr<HostData> data, Value& out) {
    HostObj* o = heap_.make<HostObj>(fields.size() * sizeof(Value));
    if (!o) return fail_alloc(sizeof(HostObj) + fields.size() * sizeof(Value));
    o->type = type;
    o->fields = std::move(fields);
    o->data = std::move(data);
    out = Value::adopt(Kind::Host, o);
    return true;
}

bool Vm::reserve_string(StringObj* s, std::size_t need) {
    if (need <= s->s.capacity()) return true;
    std::size_t cap = s->s.capacity();
    std::size_t grown = cap > SIZE_MAX / 2 ? SIZE_MAX : cap * 2;
    std::size_t target = need > grown ? need : grown;
    if (target > SIZE_MAX / 2) return fail_alloc(target);
    if (!heap_.recharge(s, sizeof(StringObj) + target)) return fail_alloc(target - cap);
    s->s.reserve(target);
    return true;
}

bool Vm::reserve_list(ListObj* l, std::size_t need) {
    if (need <= l->items.capacity()) return true;
    std::size_t cap = l->items.capacity();
    std::size_t target = cap < 4 ? 4 : cap * 2;
    if (need > target) target = need;
    if (target > SIZE_MAX / sizeof(Value) / 2) return fail_alloc(SIZE_MAX);
    if (!heap_.recharge(l, sizeof(ListObj) + target * sizeof(Value))) {
        return fail_alloc((target - cap) * sizeof(Value));
    }
    l->items.reserve(target);
    return true;
}

bool Vm::list_push(ListObj* l, Value v) {
    if (!reserve_list(l, l->items.size() + 1)) return false;
    l->items.push_back(std::move(v));
    return true;
}

bool Vm::object_set(ObjectObj* o, std::string_view key, Value v) {
    auto it = o->map.find(key);
    if (it != o->map.end()) {
        it->second = std::move(v);
        return true;
    }
    std::size_t add = object_entry_bytes(key.size());
    if (!heap_.recharge(o, o->charged + add)) return fail_alloc(add);
    o->map.emplace(std::string(key), std::move(v));
    return true;
}

// ---- arguments ----

std::string Vm::type_name(const Value& v) const {
    switch (v.kind()) {
    case Kind::Unit: return "Tuple";
    case Kind::Bool: return "bool";
    case Kind::Byte: return "u8";
    case Kind::Char: return "char";
    case Kind::Int: return "i64";
    case Kind::Float: return "f64";
    case Kind::Variant: return type_path_text(context_->types()[v.variant_type()]);
    case Kind::String: return "String";
    case Kind::Bytes: return "Bytes";
    case Kind::Vec: return "Vec";
    case Kind::Tuple: return "Tuple";
    case Kind::Object: return "Object";
    case Kind::Option: return "Option";
    case Kind::Result: return "Result";
    case Kind::Range: return "Range";
    case Kind::Function: return "Function";
    case Kind::Iterator: return "Iterator";
    case Kind::Host: return type_path_text(context_->types()[as<HostObj>(v)->type]);
    }
    return "?";
}

std::string Vm::a_type(const Value& v) const {
    std::string name = type_name(v);
    bool vowel = std::string_view("aeiouAEIOU").find(name[0]) != std::string_view::npos || name == "f64";
    return (vowel ? "an " : "a ") + name;
}

bool Vm::arg_error(std::span<Value> args, std::size_t i, const char* expected) {
    std::string fn = current_native_ ? current_native_->name : "this function";
    std::string what = "argument " + std::to_string(i + 1);
    if (current_native_ && i < current_native_->arg_names.size()) {
        what = "`" + current_native_->arg_names[i] + "` (" + what + ")";
    }
    return fail(ErrorKind::Type, "`" + fn + "` takes " + expected + " as its " + what + ", not " +
                                     (i < args.size() ? a_type(args[i]) : std::string("a missing value")));
}

bool Vm::arg_int(std::span<Value> args, std::size_t i, std::int64_t& out) {
    if (i >= args.size() || args[i].kind() != Kind::Int) return arg_error(args, i, "an i64");
    out = args[i].as_int();
    return true;
}

bool Vm::arg_float(std::span<Value> args, std::size_t i, double& out) {
    if (i < args.size() && args[i].kind() == Kind::Float) {
        out = args[i].as_float();
        return true;
    }
    if (i < args.size() && args[i].kind() == Kind::Int) {
        out = static_cast<double>(args[i].as_int());
        return true;
    }
    return arg_error(args, i, "an f64");
}

bool Vm::arg_string(std::span<Value> args, std::size_t i, std::string_view& out) {
    if (i >= args.size() || args[i].kind() != Kind::String) return arg_error(args, i, "a String");
    out = as<StringObj>(args[i])->s;
    return true;
}

bool Vm::arg_kind(std::span<Value> args, std::size_t i, Kind kind) {
    if (i < args.size() && args[i].kind() == kind) return true;
    switch (kind) {
    case Kind::Vec: return arg_error(args, i, "a Vec");
    case Kind::Object: return arg_error(args, i, "an Object");
    case Kind::Function: return arg_error(args, i, "a function");
    case Kind::Char: return arg_error(args, i, "a char");
    case Kind::Bool: return arg_error(args, i, "a bool");
    default: return arg_error(args, i, "another kind of value");
    }
}

// ---- text forms and equality ----

bool Vm::format(const Value& v, bool top_display, std::string& out, int depth) {
    if (depth > kMaxValueDepth) {
        return fail(ErrorKind::Depth, "it nests more than " + std::to_string(kMaxValueDepth) +
                                          " deep (or holds itself), so it can't be shown");
    }
    if (!work(1 + out.size() / 4096) || !charge_format_growth(out)) return false;
    switch (v.kind()) {
    case Kind::Unit: out += "()"; return true;
    case Kind::Bool: out += v.as_bool() ? "true" : "false"; return true;
    case Kind::Byte: out += std::to_string(v.as_byte()); return true;
    case Kind::Int: out += std::to_string(v.as_int()); return true;
    case Kind::Float: out += float_text(v.as_float()); return true;
    case Kind::Char:
        if (top_display) {
            mdtext::append_utf8(out, v.as_char());
        } else {
            out += '\'';
            if (v.as_char() == '\'') out += "\\'";
            else if (v.as_char() == '\\') out += "\\\\";
            else if (v.as_char() == '\n') out += "\\n";
            else mdtext::append_utf8(out, v.as_char());
            out += '\'';
        }
        return true;
    case Kind::String:
        if (!work(as<StringObj>(v)->s.size() / 64)) return false;
        if (top_display) out += as<StringObj>(v)->s;
        else quote(out, as<StringObj>(v)->s);
        return true;
    case Kind::Bytes: {
        const auto& b = as<BytesObj>(v)->bytes;
        out += 'b';
        quote(out, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), true);
        return true;
    }
    case Kind::Vec:
    case Kind::Tuple: {
        const auto& items = as<ListObj>(v)->items;
        bool vec = v.kind() == Kind::Vec;
        out += vec ? '[' : '(';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out += ", ";
            if (!format(items[i], false, out, depth + 1)) return false;
        }
        if (!vec && items.size() == 1) out += ',';
        out += vec ? ']' : ')';
        return true;
    }
    case Kind::Object: {
        out += "#{";
        bool first = true;
        for (const auto& [k, x] : as<ObjectObj>(v)->map) {
            if (!first) out += ", ";
            first = false;
            quote(out, k);
            out += ": ";
            if (!format(x, false, out, depth + 1)) return false;
        }
        out += '}';
        return true;
    }
    case Kind::Option:
        if (v.is_none()) {
            out += "None";
            return true;
        }
        out += "Some(";
        if (!format(as<BoxObj>(v)->inner, false, out, depth + 1)) return false;
        out += ')';
        return true;
    case Kind::Result:
        out += as<BoxObj>(v)->ok ? "Ok(" : "Err(";
        if (!format(as<BoxObj>(v)->inner, false, out, depth + 1)) return false;
        out += ')';
        return true;
    case Kind::Range: {
        RangeObj* r = as<RangeObj>(v);
        if (r->has_start && !format(r->start, false, out, depth + 1)) return false;
        out += r->inclusive ? "..=" : "..";
        if (r->has_end && !format(r->end, false, out, depth + 1)) return false;
        return true;
    }
    case Kind::Function: {
        FunctionObj* f = as<FunctionObj>(v);
        out += "fn ";
        out += f->native ? context_->natives()[f->index].name : unit_->functions[f->index].name;
        return true;
    }
    case Kind::Iterator: out += "Iterator"; return true;
    case Kind::Variant: {
        if (top_display) {
            return fail(ErrorKind::Type, a_type(v) + " has no text form");
        }
        const HostType& t = context_->types()[v.variant_type()];
        out += t.path.back() + "::" + t.variants[v.variant_index()];
        return true;
    }
    case Kind::Host:
        if (top_display) return fail(ErrorKind::Type, a_type(v) + " has no text form");
        out += type_name(v);
        return true;
    }
    return true;
}

bool Vm::charge_format_growth(const std::string& out) {
    if (out.size() <= format_charged_) return true;
    if (!charge_memory(out.size() - format_charged_))
        return fail(ErrorKind::Allocation, "memory allowance exceeded: the value's text is too long to show");
    format_charged_ = out.size();
    return true;
}

bool Vm::format_charged(const Value& v, bool top_display, std::string& out) {
    const std::size_t before = out.size();
    const std::size_t saved = format_charged_;
    format_charged_ = before;
    bool ok = format(v, top_display, out, 0) && charge_format_growth(out);
    // The text is the caller's now: what it took is given back.
    credit_memory(format_charged_ - before);
    format_charged_ = saved;
    return ok;
}

bool Vm::display(const Value& v, std::string& out) { return format_charged(v, true, out); }
bool Vm::debug(const Value& v, std::string& out) { return format_charged(v, false, out); }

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

// ---- arithmetic ----

bool Vm::binary(Op op, Value& a, const Value& b) {
    Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Int && kb == Kind::Int) {
        std::int64_t x = a.as_int(), y = b.as_int(), r = 0;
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
        case Op::Eq: a = Value::boolean(x == y); return true;
        case Op::Ne: a = Value::boolean(x != y); return true;
        case Op::Lt: a = Value::boolean(x < y); return true;
        case Op::Le: a = Value::boolean(x <= y); return true;
        case Op::Gt: a = Value::boolean(x > y); return true;
        case Op::Ge: a = Value::boolean(x >= y); return true;
        default: return fail(ErrorKind::Type, "unknown operator");
        }
        a = Value::integer(r);
        return true;
    }
    if (ka == Kind::Float && kb == Kind::Float) {
        double x = a.as_float(), y = b.as_float();
        switch (op) {
        case Op::Add: a = Value::floating(x + y); return true;
        case Op::Sub: a = Value::floating(x - y); return true;
        case Op::Mul: a = Value::floating(x * y); return true;
        case Op::Div: a = Value::floating(x / y); return true;
        case Op::Rem: a = Value::floating(std::fmod(x, y)); return true;
        case Op::Eq: a = Value::boolean(x == y); return true;
        case Op::Ne: a = Value::boolean(x != y); return true;
        case Op::Lt: a = Value::boolean(x < y); return true;
        case Op::Le: a = Value::boolean(x <= y); return true;
        case Op::Gt: a = Value::boolean(x > y); return true;
        case Op::Ge: a = Value::boolean(x >= y); return true;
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

// ---- fields and indexes ----

bool Vm::get_field(const Value& target, const std::string& name, Value& out) {
    if (target.kind() == Kind::Object) {
        auto& map = as<ObjectObj>(target)->map;
        auto it = map.find(name);
        if (it == map.end()) return fail(ErrorKind::Field, "the object has no field `" + name + "`");
        out = it->second;
        return true;
    }
    if (target.kind() == Kind::Host) {
        HostObj* h = as<HostObj>(target);
        const HostType& t = context_->types()[h->type];
        bool readable = false;
        for (const std::string& g : t.getters) readable |= g == name;
        for (std::size_t i = 0; readable && i < t.fields.size(); ++i) {
            if (t.fields[i] == name && i < h->fields.size()) {
                out = h->fields[i];
                return true;
            }
        }
        return fail(ErrorKind::Field, a_type(target) + " has no field `" + name + "` to read");
    }
    return fail(ErrorKind::Field, a_type(target) + " has no field `" + name + "`");
}

bool Vm::set_field(const Value& target, const std::string& name, Value v) {
    if (target.kind() == Kind::Object) return object_set(as<ObjectObj>(target), name, std::move(v));
    return fail(ErrorKind::Field, a_type(target) + " has no field `" + name + "` to set");
}

bool Vm::get_index(const Value& target, const Value& index, Value& out) {
    if ((target.kind() == Kind::Vec || target.kind() == Kind::Tuple) && index.kind() == Kind::Int) {
        const auto& items = as<ListObj>(target)->items;
        std::int64_t i = index.as_int();
        if (i < 0 || static_cast<std::uint64_t>(i) >= items.size()) {
            return fail(ErrorKind::Index, "index " + std::to_string(i) + " is out of range for " + a_type(target) +
                                              " of length " + std::to_string(items.size()));
        }
        out = items[static_cast<std::size_t>(i)];
        return true;
    }
    if (target.kind() == Kind::Object && index.kind() == Kind::String) {
        return get_field(target, as<StringObj>(index)->s, out);
    }
    return fail(ErrorKind::Type, a_type(target) + " can't be indexed by " + a_type(index));
}

bool Vm::set_index(const Value& target, const Value& index, Value v) {
    if (target.kind() == Kind::Vec && index.kind() == Kind::Int) {
        auto& items = as<ListObj>(target)->items;
        std::int64_t i = index.as_int();
        if (i < 0 || static_cast<std::uint64_t>(i) >= items.size()) {
            return fail(ErrorKind::Index, "index " + std::to_string(i) + " is out of range for a Vec of length " +
                                              std::to_string(items.size()));
        }
        items[static_cast<std::size_t>(i)] = std::move(v);
        return true;
    }
    if (target.kind() == Kind::Object && index.kind() == Kind::String) {
        return object_set(as<ObjectObj>(target), as<StringObj>(index)->s, std::move(v));
    }
    return fail(ErrorKind::Type, a_type(target) + " can't be assigned at " + a_type(index));
}

// ---- iteration ----

bool Vm::iter_init(Value& v) {
    switch (v.kind()) {
    case Kind::Iterator:
        return true;
    case Kind::Range: {
        RangeObj* r = as<RangeObj>(v);
        if (!r->has_start || r->start.kind() != Kind::Int || (r->has_end && r->end.kind() != Kind::Int)) {
            return fail(ErrorKind::Type, "only ranges of i64 with a start can be iterated");
        }
        ListObj* it = alloc_list(Kind::Iterator, 0);
        if (!it) return false;
        it->counting = true;
        it->next_int = r->start.as_int();
        std::int64_t end = r->has_end ? r->end.as_int() : INT64_MAX;
        if (r->has_end && r->inclusive) {
            if (end == INT64_MAX) {
                it->end_int = INT64_MAX;  // stops after INT64_MAX below
                it->pos = 1;
            } else {
                end += 1;
            }
        }
        if (it->pos == 0) it->end_int = end;
        v = Value::adopt(Kind::Iterator, it);
        return true;
    }
    case Kind::Vec:
    case Kind::Tuple: {
        ListObj* it = alloc_list(Kind::Iterator, 1);
        if (!it) return false;
        it->items.push_back(v);
        it->pos = 1;  // items[0] is the source; walk it from index 0
        it->next_int = 0;
        it->end_int = -1;
        v = Value::adopt(Kind::Iterator, it);
        return true;
    }
    case Kind::Object: {
        const auto& map = as<ObjectObj>(v)->map;
        ListObj* it = alloc_list(Kind::Iterator, map.size());
        if (!it) return false;
        Value keep = Value::adopt(Kind::Iterator, it);
        if (!work(map.size())) return false;
        for (const auto& [k, x] : map) {
            ListObj* pair = alloc_list(Kind::Tuple, 2);
            if (!pair) return false;
            Value p = Value::adopt(Kind::Tuple, pair);
            Value key;
            if (!make_string(k, key)) return false;
            pair->items.push_back(std::move(key));
            pair->items.push_back(x);
            it->items.push_back(std::move(p));
        }
        v = std::move(keep);
        return true;
    }
    case Kind::String:
        return fail(ErrorKind::Type, "a String isn't iterable: use .chars() or .split(...)");
    default:
        return fail(ErrorKind::Type, a_type(v) + " isn't iterable");
    }
}

bool Vm::iter_next(ListObj* it, Value& out, bool& done) {
    done = false;
    if (it->counting) {
        if (it->pos == 1) {  // inclusive up to INT64_MAX
            if (it->next_int == INT64_MAX) {
                it->pos = 2;
                out = Value::integer(INT64_MAX);
                return true;
            }
            if (it->pos == 2) {
                done = true;
                return true;
            }
            out = Value::integer(it->next_int++);
            return true;
        }
        if (it->pos == 2 || it->next_int >= it->end_int) {
            done = true;
            return true;
        }
        out = Value::integer(it->next_int++);
        return true;
    }
    if (it->end_int == -1) {  // over a vector or tuple
        const auto& items = as<ListObj>(it->items[0])->items;
        std::size_t i = static_cast<std::size_t>(it->next_int);
        if (i >= items.size()) {
            done = true;
            return true;
        }
        out = items[i];
        it->next_int++;
        return true;
    }
    if (it->pos >= it->items.size()) {
        done = true;
        return true;
    }
    out = it->items[it->pos++];
    return true;
}

// ---- calls ----

std::optional<Value> Vm::function(std::string_view path) {
    auto it = unit_->pub_functions.find(path);
    if (it == unit_->pub_functions.end()) return std::nullopt;
    FunctionObj* f = heap_.make<FunctionObj>(0);
    if (!f) return std::nullopt;
    f->index = static_cast<std::uint32_t>(it->second);
    return Value::adopt(Kind::Function, f);
}

bool Vm::push_frame(std::int32_t fn, std::size_t base, std::size_t drop_to, Value closure) {
    if (frames_.size() >= kMaxCallDepth) {
        return fail(ErrorKind::Depth, "the calls nest more than " + std::to_string(kMaxCallDepth) + " deep");
    }
    const FunctionCode& code = unit_->functions[fn];
    std::size_t bytes = sizeof(Frame) + static_cast<std::size_t>(code.max_height) * sizeof(Value);
    if (!charge_memory(bytes)) return fail_alloc(bytes);
    std::size_t need = base + static_cast<std::size_t>(code.max_height) + 8;
    if (need > stack_.capacity()) stack_.reserve(need * 2);
    frames_.push_back(Frame{fn, 0, base, drop_to, std::move(closure), bytes});
    return true;
}

void Vm::pop_frame() {
    credit_memory(frames_.back().charged);
    frames_.pop_back();
}

bool Vm::call_native(std::int32_t index, std::size_t base, std::size_t argc, Value& out) {
    const NativeFunction& f = context_->natives()[index];
    if (f.arity >= 0 && static_cast<std::size_t>(f.arity) != argc) {
        std::string names;
        for (std::size_t i = 0; i < f.arg_names.size(); ++i) names += (i ? ", " : "") + f.arg_names[i];
        return fail(ErrorKind::Arity, "`" + f.name + "` takes " + std::to_string(f.arity) + " argument" +
                                          (f.arity == 1 ? "" : "s") + (names.empty() ? "" : " (" + names + ")") +
                                          ", not " + std::to_string(argc));
    }
    const NativeFunction* saved = current_native_;
    current_native_ = &f;
    std::span<Value> args(stack_.data() + base, argc);
    bool ok = f.body(*this, args, out);
    current_native_ = saved;
    if (!ok && !failed_) fail(ErrorKind::Host, "`" + f.name + "` failed");
    return ok;
}

// Calls the function value at stack[callee_at] with the argc values above it.
bool Vm::call_value(std::size_t callee_at, std::size_t argc, bool& pushed_frame) {
    pushed_frame = false;
    Value callee = stack_[callee_at];
    if (callee.kind() != Kind::Function) {
        return fail(ErrorKind::Type, a_type(callee) + " can't be called");
    }
    FunctionObj* f = as<FunctionObj>(callee);
    if (f->native) {
        Value out;
        if (!call_native(static_cast<std::int32_t>(f->index), callee_at + 1, argc, out)) return false;
        stack_.resize(callee_at);
        stack_.push_back(std::move(out));
        return true;
    }
    const FunctionCode& code = unit_->functions[f->index];
    if (static_cast<std::size_t>(code.arity) != argc) {
        std::string who = code.name == "closure" ? "a closure that" : "`" + code.name + "`";
        return fail(ErrorKind::Arity, who + " takes " + std::to_string(code.arity) + " argument" +
                                          (code.arity == 1 ? "" : "s") + ", not " + std::to_string(argc));
    }
    if (!push_frame(static_cast<std::int32_t>(f->index), callee_at + 1, callee_at, std::move(callee))) return false;
    pushed_frame = true;
    return true;
}

bool Vm::call_method(std::int32_t name_id, std::size_t argc, bool& pushed_frame) {
    pushed_frame = false;
    const std::string& name = unit_->strings[name_id];
    std::size_t recv_at = stack_.size() - argc - 1;
    const Value& recv = stack_[recv_at];
    std::int32_t native = -1;
    if (recv.kind() == Kind::Host || recv.kind() == Kind::Variant) {
        std::uint32_t type = recv.kind() == Kind::Host ? as<HostObj>(recv)->type : recv.variant_type();
        const HostType& t = context_->types()[type];
        if (auto it = t.methods.find(name); it != t.methods.end()) native = it->second;
    }
    if (native < 0) native = context_->builtin_method(recv.kind(), name);
    if (native >= 0) {
        Value out;
        if (!call_native(native, recv_at, argc + 1, out)) return false;
        stack_.resize(recv_at);
        stack_.push_back(std::move(out));
        return true;
    }
    auto it = unit_->script_methods.find(std::pair<Kind, std::string>(recv.kind(), name));
    if (it != unit_->script_methods.end()) {
        const FunctionCode& code = unit_->functions[it->second];
        if (static_cast<std::size_t>(code.arity) != argc + 1) {
            return fail(ErrorKind::Arity, "`" + name + "` takes " + std::to_string(code.arity - 1) + " argument" +
                                              (code.arity == 2 ? "" : "s") + ", not " + std::to_string(argc));
        }
        if (!push_frame(it->second, recv_at, recv_at, Value())) return false;
        pushed_frame = true;
        return true;
    }
    return fail(ErrorKind::Method, a_type(recv) + " has no method `" + name + "`");
}

void Vm::set_place() {
    // The innermost frame of the script's own code: the engine's Rune methods point at
    // the call that reached them.
    for (std::size_t i = frames_.size(); i-- > 0;) {
        const Frame& f = frames_[i];
        const FunctionCode& code = unit_->functions[f.fn];
        std::size_t pc = f.pc == 0 ? 0 : f.pc - 1;
        if (pc >= code.spans.size()) continue;
        if (code.spans[pc].source == unit_->prelude_source && i > 0) continue;
        error_.span = code.spans[pc];
        error_.place = place_text(unit_->sources, code.spans[pc]);
        return;
    }
}

CallResult Vm::call(const Value& fn, std::vector<Value> args) {
    CallResult result;
    if (std::this_thread::get_id() != owner_) {
        result.error = {ErrorKind::Host, "a script runs on the thread that made it", "", {}};
        return result;
    }
    if (running_) {
        result.error = {ErrorKind::Host, "the script is running already: a host function can't call it back", "", {}};
        return result;
    }
    running_ = true;
    failed_ = false;
    error_ = {};
    CollectorScope collector(&Heap::collect_hook, &heap_);
    // The run loop counts every instruction down; a call without a budget gets none back to
    // count, so the thread's budget stays unlimited.
    const bool unlimited = detail::thread_limits().budget == kUnlimited;
    std::size_t entry_depth = frames_.size();
    std::size_t start = stack_.size();
    stack_.push_back(fn);
    for (Value& a : args) stack_.push_back(std::move(a));
    args.clear();
    bool pushed = false;
    bool ok = false;
    try {
        ok = call_value(start, stack_.size() - start - 1, pushed);
        if (ok && pushed) {
            ok = run(entry_depth, result.value);
        } else if (ok) {
            result.value = std::move(stack_.back());
        }
    } catch (const std::bad_alloc&) {
        ok = fail(ErrorKind::Allocation, "memory allowance exceeded: the system refused an allocation");
    } catch (const std::length_error&) {
        ok = fail(ErrorKind::Allocation, "memory allowance exceeded: an allocation is too large");
    }
    if (!ok) {
        if (error_.place.empty()) set_place();
        while (frames_.size() > entry_depth) pop_frame();
        result.error = error_;
    }
    stack_.resize(start);
    result.ok = ok;
    running_ = false;
    failed_ = false;
    if (unlimited) detail::thread_limits().budget = kUnlimited;
    // The call is over: collecting after it doesn't count against its budget.
    if (heap_.maybe_cycles()) {
        std::uint64_t budget = detail::thread_limits().budget;
        heap_.collect();
        detail::thread_limits().budget = budget;
    }
    return result;
}

bool Vm::run(std::size_t entry_depth, Value& result) {
    auto& limits = detail::thread_limits();
    Frame* frame = &frames_.back();
    const FunctionCode* fn = &unit_->functions[frame->fn];
    const Ins* code = fn->code.data();
    std::size_t base = frame->base;
    std::size_t pc = 0;

    auto reload = [&] {
        frame = &frames_.back();
        fn = &unit_->functions[frame->fn];
        code = fn->code.data();
        base = frame->base;
        pc = frame->pc;
    };
    auto save = [&] { frame->pc = pc; };
    auto failed = [&]() -> bool {
        save();
        set_place();
        return false;
    };
    // Leaves the current frame with its value: true when that ends this run.
    auto leave_frame = [&](Value r) -> bool {
        std::size_t drop = frame->drop_to;
        pop_frame();
        stack_.resize(drop);
        if (frames_.size() == entry_depth) {
            result = std::move(r);
            return true;
        }
        stack_.push_back(std::move(r));
        reload();
        return false;
    };

    while (true) {
        if (limits.budget == 0) {
            save();
            frame->pc = pc + 1;
            fail(ErrorKind::Budget, "the instruction budget ran out");
            set_place();
            return false;
        }
        --limits.budget;
        const Ins& ins = code[pc++];
        switch (ins.op) {
        case Op::Nop: break;
        case Op::PushUnit: stack_.emplace_back(); break;
        case Op::PushBool: stack_.push_back(Value::boolean(ins.a != 0)); break;
        case Op::PushInt: stack_.push_back(Value::integer(ins.b)); break;
        case Op::PushFloat: stack_.push_back(Value::floating(ins.f)); break;
        case Op::PushChar: stack_.push_back(Value::character(static_cast<char32_t>(ins.a))); break;
        case Op::PushByte: stack_.push_back(Value::byte(static_cast<std::uint8_t>(ins.a))); break;
        case Op::PushStr: {
            Value v;
            if (!make_string(unit_->strings[ins.a], v)) return failed();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::PushBytes: {
            Value v;
            if (!make_bytes(unit_->strings[ins.a], v)) return failed();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::PushNone: stack_.push_back(Value::none()); break;
        case Op::FnRef:
        case Op::NativeRef: {
            FunctionObj* f = heap_.make<FunctionObj>(0);
            if (!f) {
                fail_alloc(sizeof(FunctionObj));
                return failed();
            }
            f->native = ins.op == Op::NativeRef;
            f->index = static_cast<std::uint32_t>(ins.a);
            stack_.push_back(Value::adopt(Kind::Function, f));
            break;
        }
        case Op::Load: stack_.push_back(stack_[base + ins.a]); break;
        case Op::Store:
            stack_[base + ins.a] = std::move(stack_.back());
            stack_.pop_back();
            break;
        case Op::LoadCapture:
            stack_.push_back(as<FunctionObj>(frame->closure)->captures[ins.a]);
            break;
        case Op::Pop: stack_.pop_back(); break;
        case Op::Dup: stack_.push_back(stack_.back()); break;
        case Op::Dup2: {
            std::size_t n = stack_.size();
            stack_.push_back(stack_[n - 2]);
            stack_.push_back(stack_[n - 1]);
            break;
        }
        case Op::Leave: {
            Value top = std::move(stack_.back());
            stack_.resize(base + ins.a);
            stack_.push_back(std::move(top));
            break;
        }
        case Op::Truncate: stack_.resize(base + ins.a); break;
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Rem: case Op::BitAnd:
        case Op::BitOr: case Op::BitXor: case Op::Shl: case Op::Shr: case Op::Eq: case Op::Ne:
        case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: {
            Value& a = stack_[stack_.size() - 2];
            const Value& b = stack_.back();
            if (a.kind() == Kind::Int && b.kind() == Kind::Int) {
                std::int64_t x = a.as_int(), y = b.as_int(), r;
                switch (ins.op) {
                case Op::Add:
                    if (__builtin_add_overflow(x, y, &r)) goto slow;
                    a = Value::integer(r);
                    stack_.pop_back();
                    continue;
                case Op::Sub:
                    if (__builtin_sub_overflow(x, y, &r)) goto slow;
                    a = Value::integer(r);
                    stack_.pop_back();
                    continue;
                case Op::Lt: a = Value::boolean(x < y); stack_.pop_back(); continue;
                case Op::Le: a = Value::boolean(x <= y); stack_.pop_back(); continue;
                case Op::Gt: a = Value::boolean(x > y); stack_.pop_back(); continue;
                case Op::Ge: a = Value::boolean(x >= y); stack_.pop_back(); continue;
                case Op::Eq: a = Value::boolean(x == y); stack_.pop_back(); continue;
                case Op::Ne: a = Value::boolean(x != y); stack_.pop_back(); continue;
                default: break;
                }
            }
        slow:
            save();
            if (!binary(ins.op, a, b)) return failed();
            stack_.pop_back();
            break;
        }
        case Op::Neg: {
            Value& a = stack_.back();
            if (a.kind() == Kind::Int) {
                if (a.as_int() == INT64_MIN) {
                    save();
                    fail(ErrorKind::Overflow, "integer overflow in -(" + std::to_string(INT64_MIN) + ")");
                    return failed();
                }
                a = Value::integer(-a.as_int());
            } else if (a.kind() == Kind::Float) {
                a = Value::floating(-a.as_float());
            } else {
                save();
                fail(ErrorKind::Type, "can't negate " + a_type(a));
                return failed();
            }
            break;
        }
        case Op::Not: {
            Value& a = stack_.back();
            if (a.kind() == Kind::Bool) a = Value::boolean(!a.as_bool());
            else if (a.kind() == Kind::Int) a = Value::integer(~a.as_int());
            else {
                save();
                fail(ErrorKind::Type, "can't apply ! to " + a_type(a));
                return failed();
            }
            break;
        }
        case Op::Jump: pc = static_cast<std::size_t>(ins.a); break;
        case Op::JumpIfFalse:
        case Op::JumpIfTrue: {
            const Value& c = stack_.back();
            if (c.kind() != Kind::Bool) {
                save();
                fail(ErrorKind::Type, "expected a bool, found " + a_type(c));
                return failed();
            }
            bool jump = c.as_bool() == (ins.op == Op::JumpIfTrue);
            stack_.pop_back();
            if (jump) pc = static_cast<std::size_t>(ins.a);
            break;
        }
        case Op::Call: {
            save();
            std::size_t argc = static_cast<std::size_t>(ins.a);
            bool pushed = false;
            if (!call_value(stack_.size() - argc - 1, argc, pushed)) return failed();
            if (pushed) reload();
            break;
        }
        case Op::CallFn: {
            save();
            std::size_t argc = static_cast<std::size_t>(ins.b);
            std::size_t at = stack_.size() - argc;
            if (!push_frame(ins.a, at, at, Value())) return failed();
            reload();
            break;
        }
        case Op::CallNative: {
            save();
            std::size_t argc = static_cast<std::size_t>(ins.b);
            std::size_t at = stack_.size() - argc;
            Value out;
            if (!call_native(ins.a, at, argc, out)) return failed();
            stack_.resize(at);
            stack_.push_back(std::move(out));
            break;
        }
        case Op::CallMethod: {
            save();
            bool pushed = false;
            if (!call_method(ins.a, static_cast<std::size_t>(ins.b), pushed)) return failed();
            if (pushed) reload();
            break;
        }
        case Op::Return: {
            if (leave_frame(std::move(stack_.back()))) return true;
            break;
        }
        case Op::MakeVec:
        case Op::MakeTuple: {
            std::size_t n = static_cast<std::size_t>(ins.a);
            if (ins.op == Op::MakeTuple && n == 0) {
                stack_.emplace_back();
                break;
            }
            save();
            ListObj* l = alloc_list(ins.op == Op::MakeVec ? Kind::Vec : Kind::Tuple, n);
            if (!l) return failed();
            std::size_t at = stack_.size() - n;
            for (std::size_t i = at; i < stack_.size(); ++i) l->items.push_back(std::move(stack_[i]));
            stack_.resize(at);
            stack_.push_back(Value::adopt(l->kind, l));
            break;
        }
        case Op::MakeObject: {
            save();
            const auto& keys = unit_->key_lists[ins.a];
            std::size_t at = stack_.size() - keys.size();
            Value obj;
            if (!make_object(obj)) return failed();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!object_set(as<ObjectObj>(obj), keys[i], std::move(stack_[at + i]))) return failed();
            }
            stack_.resize(at);
            stack_.push_back(std::move(obj));
            break;
        }
        case Op::MakeRange: {
            save();
            RangeObj* r = heap_.make<RangeObj>(0);
            if (!r) {
                fail_alloc(sizeof(RangeObj));
                return failed();
            }
            Value rv = Value::adopt(Kind::Range, r);
            r->has_start = ins.a & 1;
            r->has_end = (ins.a & 2) != 0;
            r->inclusive = (ins.a & 4) != 0;
            if (r->has_end) {
                r->end = std::move(stack_.back());
                stack_.pop_back();
            }
            if (r->has_start) {
                r->start = std::move(stack_.back());
                stack_.pop_back();
            }
            stack_.push_back(std::move(rv));
            break;
        }
        case Op::MakeClosure: {
            save();
            std::size_t n = static_cast<std::size_t>(ins.b);
            FunctionObj* f = heap_.make<FunctionObj>(n * sizeof(Value));
            if (!f) {
                fail_alloc(sizeof(FunctionObj) + n * sizeof(Value));
                return failed();
            }
            f->index = static_cast<std::uint32_t>(ins.a);
            std::size_t at = stack_.size() - n;
            f->captures.reserve(n);
            for (std::size_t i = at; i < stack_.size(); ++i) f->captures.push_back(std::move(stack_[i]));
            stack_.resize(at);
            stack_.push_back(Value::adopt(Kind::Function, f));
            break;
        }
        case Op::WrapSome:
        case Op::WrapOk:
        case Op::WrapErr: {
            save();
            Value out;
            Kind k = ins.op == Op::WrapSome ? Kind::Option : Kind::Result;
            if (!make_box(k, ins.op != Op::WrapErr, std::move(stack_.back()), out)) return failed();
            stack_.back() = std::move(out);
            break;
        }
        case Op::GetField: {
            save();
            Value out;
            if (!get_field(stack_.back(), unit_->strings[ins.a], out)) return failed();
            stack_.back() = std::move(out);
            break;
        }
        case Op::SetField: {
            save();
            std::size_t n = stack_.size();
            if (!set_field(stack_[n - 2], unit_->strings[ins.a], std::move(stack_[n - 1]))) return failed();
            stack_.resize(n - 2);
            break;
        }
        case Op::GetIndex: {
            save();
            std::size_t n = stack_.size();
            Value out;
            if (!get_index(stack_[n - 2], stack_[n - 1], out)) return failed();
            stack_.resize(n - 2);
            stack_.push_back(std::move(out));
            break;
        }
        case Op::SetIndex: {
            save();
            std::size_t n = stack_.size();
            if (!set_index(stack_[n - 3], stack_[n - 2], std::move(stack_[n - 1]))) return failed();
            stack_.resize(n - 3);
            break;
        }
        case Op::GetTupleIndex:
        case Op::ListAt: {
            save();
            Value& t = stack_.back();
            bool ok_kind = t.kind() == Kind::Tuple || (ins.op == Op::ListAt && t.kind() == Kind::Vec);
            if (!ok_kind) {
                fail(ErrorKind::Type, a_type(t) + " has no field ." + std::to_string(ins.a));
                return failed();
            }
            const auto& items = as<ListObj>(t)->items;
            std::int64_t i = ins.a < 0 ? static_cast<std::int64_t>(items.size()) + ins.a : ins.a;
            if (i < 0 || static_cast<std::size_t>(i) >= items.size()) {
                fail(ErrorKind::Index, "a tuple of " + std::to_string(items.size()) + " has no field ." + std::to_string(ins.a));
                return failed();
            }
            Value v = items[static_cast<std::size_t>(i)];
            t = std::move(v);
            break;
        }
        case Op::SetTupleIndex: {
            save();
            std::size_t n = stack_.size();
            Value& t = stack_[n - 2];
            if (t.kind() != Kind::Tuple || static_cast<std::size_t>(ins.a) >= as<ListObj>(t)->items.size()) {
                fail(ErrorKind::Index, a_type(t) + " has no field ." + std::to_string(ins.a) + " to set");
                return failed();
            }
            as<ListObj>(t)->items[ins.a] = std::move(stack_[n - 1]);
            stack_.resize(n - 2);
            break;
        }
        case Op::Try: {
            Value& v = stack_.back();
            bool pass;
            if (v.kind() == Kind::Option) pass = !v.is_none();
            else if (v.kind() == Kind::Result) pass = as<BoxObj>(v)->ok;
            else {
                save();
                fail(ErrorKind::Type, "? works on an Option or a Result, not " + a_type(v));
                return failed();
            }
            if (pass) {
                Value inner = as<BoxObj>(v)->inner;
                v = std::move(inner);
                break;
            }
            // Return the None or the Err itself.
            if (leave_frame(std::move(v))) return true;
            break;
        }
        case Op::As:
            save();
            if (!cast(stack_.back(), ins.a)) return failed();
            break;
        case Op::Template: {
            save();
            std::size_t n = static_cast<std::size_t>(ins.a);
            std::size_t at = stack_.size() - n;
            std::string text;
            for (std::size_t i = at; i < stack_.size(); ++i) {
                if (!display(stack_[i], text)) return failed();
            }
            Value s;
            if (!make_string(text, s)) return failed();
            stack_.resize(at);
            stack_.push_back(std::move(s));
            break;
        }
        case Op::IterInit:
            save();
            if (!iter_init(stack_.back())) return failed();
            break;
        case Op::IterNext: {
            ListObj* it = as<ListObj>(stack_.back());
            Value item;
            bool done = false;
            iter_next(it, item, done);
            if (done) pc = static_cast<std::size_t>(ins.a);
            else stack_.push_back(std::move(item));
            break;
        }
        case Op::CompoundLocal: {
            save();
            Value rhs = std::move(stack_.back());
            stack_.pop_back();
            std::size_t slot = base + static_cast<std::size_t>(ins.a);
            Value& t = stack_[slot];
            if (t.kind() == Kind::Int && rhs.kind() == Kind::Int && static_cast<Op>(ins.b) == Op::Add) {
                std::int64_t r;
                if (!__builtin_add_overflow(t.as_int(), rhs.as_int(), &r)) {
                    t = Value::integer(r);
                    break;
                }
            }
            if (!compound_local(slot, static_cast<Op>(ins.b), std::move(rhs))) return failed();
            break;
        }
        case Op::PatEq: {
            std::size_t n = stack_.size();
            bool r = pattern_eq(stack_[n - 2], stack_[n - 1]);
            stack_.resize(n - 2);
            stack_.push_back(Value::boolean(r));
            break;
        }
        case Op::PatRange: {
            std::size_t n = stack_.size();
            const Value& v = stack_[n - 3];
            const Value& lo = stack_[n - 2];
            const Value& hi = stack_[n - 1];
            bool r = false;
            if (v.kind() == lo.kind() && v.kind() == hi.kind() &&
                (v.kind() == Kind::Int || v.kind() == Kind::Char || v.kind() == Kind::Float || v.kind() == Kind::Byte)) {
                int c1 = compare(lo, v), c2 = compare(v, hi);
                r = c1 <= 0 && (ins.a ? c2 <= 0 : c2 < 0);
            }
            stack_.resize(n - 3);
            stack_.push_back(Value::boolean(r));
            break;
        }
        case Op::PatTuple:
        case Op::PatVec: {
            Value& v = stack_.back();
            bool r = false;
            Kind want = ins.op == Op::PatTuple ? Kind::Tuple : Kind::Vec;
            std::size_t n = static_cast<std::size_t>(ins.a);
            if (v.kind() == want) {
                std::size_t len = as<ListObj>(v)->items.size();
                r = ins.b ? len >= n : len == n;
            } else if (want == Kind::Tuple && v.kind() == Kind::Unit) {
                r = n == 0;
            }
            v = Value::boolean(r);
            break;
        }
        case Op::PatObject: {
            Value& v = stack_.back();
            bool r = false;
            if (v.kind() == Kind::Object) {
                const auto& map = as<ObjectObj>(v)->map;
                const auto& keys = unit_->key_lists[ins.a];
                r = ins.b || map.size() == keys.size();
                for (const std::string& k : keys) r = r && map.count(k);
            }
            v = Value::boolean(r);
            break;
        }
        case Op::PatSome: {
            Value& v = stack_.back();
            v = Value::boolean(v.kind() == Kind::Option && !v.is_none());
            break;
        }
        case Op::PatNone: {
            Value& v = stack_.back();
            v = Value::boolean(v.is_none());
            break;
        }
        case Op::PatOk:
        case Op::PatErr: {
            Value& v = stack_.back();
            bool r = v.kind() == Kind::Result && as<BoxObj>(v)->ok == (ins.op == Op::PatOk);
            v = Value::boolean(r);
            break;
        }
        case Op::PatVariant: {
            Value& v = stack_.back();
            bool r = v.kind() == Kind::Variant && v.variant_type() == static_cast<std::uint32_t>(ins.a) &&
                     v.variant_index() == static_cast<std::uint32_t>(ins.b);
            v = Value::boolean(r);
            break;
        }
        case Op::PatUnit: {
            Value& v = stack_.back();
            v = Value::boolean(v.kind() == Kind::Unit);
            break;
        }
        case Op::Unwrap: {
            Value& v = stack_.back();
            Value inner = as<BoxObj>(v)->inner;
            v = std::move(inner);
            break;
        }
        case Op::Fail:
            save();
            fail(ErrorKind::Pattern, unit_->strings[ins.a]);
            return failed();
        }
    }
}

}  // namespace tavrik::script
