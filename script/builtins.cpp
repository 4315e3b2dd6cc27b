// The engine's default modules: methods of strings, vectors, objects, options, results,
// characters, numbers, ranges and iterators; Vec::new and the like; std::cmp::Ordering.
// No standard input or output. Every method that walks a value lowers the budget per element
// or per 64 bytes, so a loop of `contains` can't run for hours on one budget.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/markdown/unicode_text.h"
#include "script/module.h"
#include "script/vm.h"

namespace tavrik::script {

namespace {

using Args = std::span<Value>;

const std::string& str(const Value& v) { return as<StringObj>(v)->s; }
std::vector<Value>& items(const Value& v) { return as<ListObj>(v)->items; }

struct Defs {
    Context& ctx;
    void method(Kind kind, const std::string& type, const std::string& name, std::vector<std::string> args, NativeBody body) {
        NativeFunction f;
        f.name = type + "::" + name;
        f.arg_names = std::move(args);
        f.arity = static_cast<int>(f.arg_names.size());
        f.body = std::move(body);
        ctx.add_builtin_method(kind, name, std::move(f));
    }
};

NativeFunction fn(std::string name, std::vector<std::string> args, NativeBody body) {
    NativeFunction f;
    f.name = std::move(name);
    f.arg_names = std::move(args);
    f.arity = static_cast<int>(f.arg_names.size());
    f.body = std::move(body);
    return f;
}

bool none(Value& out) {
    out = Value::none();
    return true;
}
bool some(Vm& vm, Value v, Value& out) { return vm.make_box(Kind::Option, true, std::move(v), out); }
bool ok(Vm& vm, Value v, Value& out) { return vm.make_box(Kind::Result, true, std::move(v), out); }
bool err_text(Vm& vm, std::string_view text, Value& out) {
    Value s;
    if (!vm.make_string(text, s)) return false;
    return vm.make_box(Kind::Result, false, std::move(s), out);
}

bool units_for_bytes(Vm& vm, std::size_t bytes) { return vm.work(1 + bytes / 64); }

bool new_vec(Vm& vm, std::size_t capacity, Value& out, ListObj*& list) {
    list = vm.alloc_list(Kind::Vec, capacity);
    if (!list) return false;
    out = Value::adopt(Kind::Vec, list);
    return true;
}

// An iterator over a list of values made here.
bool iterator_of(Vm& vm, Value vec, Value& out) {
    if (!vm.iter_init(vec)) return false;
    out = std::move(vec);
    return true;
}

// Hands `each` the iterator's items in order: true once they are all taken, false as soon as
// `each` fails.
template <typename Each>
bool for_each_item(Vm& vm, ListObj* it, Each each) {
    while (true) {
        Value x;
        bool done = false;
        vm.iter_next(it, x, done);
        if (done) return true;
        if (!each(x)) return false;
    }
}

bool collect_into(Vm& vm, const Value& iter, ListObj* target) {
    return for_each_item(vm, as<ListObj>(iter),
                         [&](Value& x) { return vm.work(1) && vm.list_push(target, std::move(x)); });
}

bool split_into(Vm& vm, std::string_view s, std::string_view sep, Value& out) {
    Value vec;
    ListObj* list;
    if (!new_vec(vm, 0, vec, list)) return false;
    if (!units_for_bytes(vm, s.size())) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t at = sep.empty() ? std::string_view::npos : s.find(sep, start);
        Value piece;
        if (!vm.make_string(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start), piece)) return false;
        if (!vm.list_push(list, std::move(piece))) return false;
        if (at == std::string_view::npos) break;
        start = at + sep.size();
    }
    return iterator_of(vm, std::move(vec), out);
}

std::uint32_t ordering_type(Vm& vm) {
    return static_cast<std::uint32_t>(vm.context().type_index("std::cmp::Ordering"));
}

bool ordering(Vm& vm, int c, Value& out) {
    out = Value::variant(ordering_type(vm), c < 0 ? 0 : c == 0 ? 1 : 2);
    return true;
}

bool to_string(Vm& vm, Args a, Value& out) {
    std::string text;
    if (!vm.display(a[0], text)) return false;
    return vm.make_string(text, out);
}

void string_methods(Defs& d) {
    const Kind K = Kind::String;
    const char* T = "String";
    d.method(K, T, "len", {"self"}, [](Vm&, Args a, Value& out) { out = Value::integer(static_cast<std::int64_t>(str(a[0]).size())); return true; });
    d.method(K, T, "is_empty", {"self"}, [](Vm&, Args a, Value& out) { out = Value::boolean(str(a[0]).empty()); return true; });
    d.method(K, T, "to_string", {"self"}, [](Vm& vm, Args a, Value& out) { return vm.make_string(str(a[0]), out); });
    d.method(K, T, "clone", {"self"}, [](Vm& vm, Args a, Value& out) { return vm.make_string(str(a[0]), out); });
    d.method(K, T, "push_str", {"self", "text"}, [](Vm& vm, Args a, Value&) {
        std::string_view add;
        if (!vm.arg_string(a, 1, add)) return false;
        StringObj* s = as<StringObj>(a[0]);
        std::string copy(add);  // add may be s itself
        if (!units_for_bytes(vm, copy.size()) || !vm.reserve_string(s, s->s.size() + copy.size())) return false;
        s->s += copy;
        return true;
    });
    d.method(K, T, "push", {"self", "c"}, [](Vm& vm, Args a, Value&) {
        if (!vm.arg_kind(a, 1, Kind::Char)) return false;
        StringObj* s = as<StringObj>(a[0]);
        if (!vm.reserve_string(s, s->s.size() + 4)) return false;
        mdtext::append_utf8(s->s, a[1].as_char());
        return true;
    });
    d.method(K, T, "chars", {"self"}, [](Vm& vm, Args a, Value& out) {
        const std::string& s = str(a[0]);
        if (!units_for_bytes(vm, s.size())) return false;
        std::size_t n = mdtext::count_chars(s);
        Value vec;
        ListObj* list;
        if (!new_vec(vm, n, vec, list)) return false;
        for (std::size_t i = 0; i < s.size();) list->items.push_back(Value::character(mdtext::decode_utf8(s, i)));
        return iterator_of(vm, std::move(vec), out);
    });
    d.method(K, T, "bytes", {"self"}, [](Vm& vm, Args a, Value& out) {
        const std::string& s = str(a[0]);
        if (!units_for_bytes(vm, s.size())) return false;
        Value vec;
        ListObj* list;
        if (!new_vec(vm, s.size(), vec, list)) return false;
        for (unsigned char c : s) list->items.push_back(Value::byte(c));
        return iterator_of(vm, std::move(vec), out);
    });
    d.method(K, T, "split", {"self", "separator"}, [](Vm& vm, Args a, Value& out) {
        if (a[1].kind() == Kind::Char) {
            std::string sep;
            mdtext::append_utf8(sep, a[1].as_char());
            return split_into(vm, str(a[0]), sep, out);
        }
        std::string_view sep;
        if (!vm.arg_string(a, 1, sep)) return false;
        if (sep.empty()) return vm.fail(ErrorKind::Type, "`String::split` needs a separator that isn't empty");
        return split_into(vm, str(a[0]), sep, out);
    });
    d.method(K, T, "lines", {"self"}, [](Vm& vm, Args a, Value& out) {
        std::string_view s = str(a[0]);
        if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
        if (s.empty()) {
            Value vec;
            ListObj* list;
            return new_vec(vm, 0, vec, list) && iterator_of(vm, std::move(vec), out);
        }
        return split_into(vm, s, "\n", out);
    });
    d.method(K, T, "split_whitespace", {"self"}, [](Vm& vm, Args a, Value& out) {
        const std::string& s = str(a[0]);
        if (!units_for_bytes(vm, s.size())) return false;
        Value vec;
        ListObj* list;
        if (!new_vec(vm, 0, vec, list)) return false;
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
            std::size_t start = i;
            while (i < s.size() && !(s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
            if (i > start) {
                Value piece;
                if (!vm.make_string(std::string_view(s).substr(start, i - start), piece) || !vm.list_push(list, std::move(piece))) return false;
            }
        }
        return iterator_of(vm, std::move(vec), out);
    });
    auto trimmer = [](int which) {
        return [which](Vm& vm, Args a, Value& out) {
            std::string_view s = str(a[0]);
            if (which == 0) s = mdtext::trim_white(s);
            else if (which == 1) s = mdtext::trim_white_start(s);
            else s = mdtext::trim_white_end(s);
            return vm.make_string(s, out);
        };
    };
    d.method(K, T, "trim", {"self"}, trimmer(0));
    d.method(K, T, "trim_start", {"self"}, trimmer(1));
    d.method(K, T, "trim_end", {"self"}, trimmer(2));
    d.method(K, T, "starts_with", {"self", "prefix"}, [](Vm& vm, Args a, Value& out) {
        std::string_view p;
        if (!vm.arg_string(a, 1, p)) return false;
        out = Value::boolean(std::string_view(str(a[0])).starts_with(p));
        return true;
    });
    d.method(K, T, "ends_with", {"self", "suffix"}, [](Vm& vm, Args a, Value& out) {
        std::string_view p;
        if (!vm.arg_string(a, 1, p)) return false;
        out = Value::boolean(std::string_view(str(a[0])).ends_with(p));
        return true;
    });
    d.method(K, T, "contains", {"self", "needle"}, [](Vm& vm, Args a, Value& out) {
        std::string needle;
        if (a[1].kind() == Kind::Char) mdtext::append_utf8(needle, a[1].as_char());
        else {
            std::string_view n;
            if (!vm.arg_string(a, 1, n)) return false;
            needle = n;
        }
        if (!units_for_bytes(vm, str(a[0]).size())) return false;
        out = Value::boolean(str(a[0]).find(needle) != std::string::npos);
        return true;
    });
    d.method(K, T, "find", {"self", "needle"}, [](Vm& vm, Args a, Value& out) {
        std::string_view n;
        if (!vm.arg_string(a, 1, n)) return false;
        if (!units_for_bytes(vm, str(a[0]).size())) return false;
        std::size_t at = str(a[0]).find(n);
        if (at == std::string::npos) return none(out);
        return some(vm, Value::integer(static_cast<std::int64_t>(at)), out);
    });
    d.method(K, T, "replace", {"self", "from", "to"}, [](Vm& vm, Args a, Value& out) {
        std::string_view from, to;
        if (!vm.arg_string(a, 1, from) || !vm.arg_string(a, 2, to)) return false;
        const std::string& s = str(a[0]);
        if (from.empty()) return vm.make_string(s, out);
        if (!units_for_bytes(vm, s.size())) return false;
        std::size_t count = 0;
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + from.size())) ++count;
        std::size_t size = s.size();
        if (to.size() > from.size()) {
            std::size_t grow = to.size() - from.size();
            if (count > (SIZE_MAX / 4 - size) / grow) return vm.fail_alloc(SIZE_MAX);
            size += count * grow;
        } else {
            size -= count * (from.size() - to.size());
        }
        if (!units_for_bytes(vm, size)) return false;
        StringObj* o = vm.alloc_string(size);
        if (!o) return false;
        out = Value::adopt(Kind::String, o);
        std::size_t start = 0;
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, start)) {
            o->s.append(s, start, at - start).append(to);
            start = at + from.size();
        }
        o->s.append(s, start);
        return true;
    });
    auto caser = [](bool upper) {
        return [upper](Vm& vm, Args a, Value& out) {
            std::string s = str(a[0]);
            if (!units_for_bytes(vm, s.size())) return false;
            for (char& c : s) {
                if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
            return vm.make_string(s, out);
        };
    };
    d.method(K, T, "to_uppercase", {"self"}, caser(true));
    d.method(K, T, "to_lowercase", {"self"}, caser(false));
    d.method(K, T, "repeat", {"self", "count"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t n;
        if (!vm.arg_int(a, 1, n)) return false;
        if (n < 0) return vm.fail(ErrorKind::Type, "`String::repeat` takes a count of 0 or more, not " + std::to_string(n));
        const std::string& s = str(a[0]);
        if (s.empty() || n == 0) return vm.make_string("", out);
        std::uint64_t total;
        if (__builtin_mul_overflow(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(s.size()), &total) ||
            total > SIZE_MAX / 4) {
            return vm.fail_alloc(SIZE_MAX);
        }
        StringObj* o = vm.alloc_string(static_cast<std::size_t>(total));
        if (!o) return false;
        out = Value::adopt(Kind::String, o);
        if (!units_for_bytes(vm, total)) return false;
        for (std::int64_t i = 0; i < n; ++i) o->s += s;
        return true;
    });
    auto parse_int = [](Vm& vm, Args a, Value& out) {
        std::string_view s = str(a[0]);
        if (!units_for_bytes(vm, s.size())) return false;
        std::int64_t v = 0;
        std::string_view digits = s.starts_with('+') ? s.substr(1) : s;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (s.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || digits.starts_with('+')) {
            return err_text(vm, r.ec == std::errc::result_out_of_range ? "the number doesn't fit in an i64"
                                                                       : "“" + std::string(s.substr(0, 64)) + "” isn't a whole number", out);
        }
        return ok(vm, Value::integer(v), out);
    };
    d.method(K, T, "parse", {"self"}, parse_int);
    d.method(K, T, "parse::<i64>", {"self"}, parse_int);
    d.method(K, T, "parse::<f64>", {"self"}, [](Vm& vm, Args a, Value& out) {
        std::string_view s = str(a[0]);
        if (!units_for_bytes(vm, s.size())) return false;
        double v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
            return err_text(vm, "“" + std::string(s.substr(0, 64)) + "” isn't a number", out);
        }
        return ok(vm, Value::floating(v), out);
    });
}

void vec_methods(Defs& d) {
    const Kind K = Kind::Vec;
    const char* T = "Vec";
    d.method(K, T, "len", {"self"}, [](Vm&, Args a, Value& out) { out = Value::integer(static_cast<std::int64_t>(items(a[0]).size())); return true; });
    d.method(K, T, "is_empty", {"self"}, [](Vm&, Args a, Value& out) { out = Value::boolean(items(a[0]).empty()); return true; });
    d.method(K, T, "push", {"self", "value"}, [](Vm& vm, Args a, Value&) { return vm.list_push(as<ListObj>(a[0]), a[1]); });
    d.method(K, T, "pop", {"self"}, [](Vm& vm, Args a, Value& out) {
        auto& v = items(a[0]);
        if (v.empty()) return none(out);
        Value x = std::move(v.back());
        v.pop_back();
        return some(vm, std::move(x), out);
    });
    d.method(K, T, "clear", {"self"}, [](Vm& vm, Args a, Value&) {
        std::vector<Value> gone;
        gone.swap(items(a[0]));
        return vm.heap().recharge(a[0].obj(), sizeof(ListObj));
    });
    d.method(K, T, "get", {"self", "index"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t i;
        if (!vm.arg_int(a, 1, i)) return false;
        auto& v = items(a[0]);
        if (i < 0 || static_cast<std::uint64_t>(i) >= v.size()) return none(out);
        return some(vm, v[static_cast<std::size_t>(i)], out);
    });
    d.method(K, T, "first", {"self"}, [](Vm& vm, Args a, Value& out) {
        auto& v = items(a[0]);
        if (v.empty()) return none(out);
        return some(vm, v.front(), out);
    });
    d.method(K, T, "last", {"self"}, [](Vm& vm, Args a, Value& out) {
        auto& v = items(a[0]);
        if (v.empty()) return none(out);
        return some(vm, v.back(), out);
    });
    d.method(K, T, "contains", {"self", "value"}, [](Vm& vm, Args a, Value& out) {
        for (const Value& x : items(a[0])) {
            int r = vm.equals(x, a[1]);
            if (r < 0) return false;
            if (r == 1) {
                out = Value::boolean(true);
                return true;
            }
        }
        out = Value::boolean(false);
        return true;
    });
    d.method(K, T, "insert", {"self", "index", "value"}, [](Vm& vm, Args a, Value&) {
        std::int64_t i;
        if (!vm.arg_int(a, 1, i)) return false;
        ListObj* l = as<ListObj>(a[0]);
        if (i < 0 || static_cast<std::uint64_t>(i) > l->items.size()) {
            return vm.fail(ErrorKind::Index, "index " + std::to_string(i) + " is out of range for inserting into a Vec of length " + std::to_string(l->items.size()));
        }
        if (!vm.work(l->items.size() - static_cast<std::size_t>(i)) || !vm.reserve_list(l, l->items.size() + 1)) return false;
        l->items.insert(l->items.begin() + i, a[2]);
        return true;
    });
    d.method(K, T, "remove", {"self", "index"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t i;
        if (!vm.arg_int(a, 1, i)) return false;
        auto& v = items(a[0]);
        if (i < 0 || static_cast<std::uint64_t>(i) >= v.size()) {
            return vm.fail(ErrorKind::Index, "index " + std::to_string(i) + " is out of range for a Vec of length " + std::to_string(v.size()));
        }
        if (!vm.work(v.size() - static_cast<std::size_t>(i))) return false;
        out = std::move(v[static_cast<std::size_t>(i)]);
        v.erase(v.begin() + i);
        return true;
    });
    d.method(K, T, "truncate", {"self", "len"}, [](Vm& vm, Args a, Value&) {
        std::int64_t n;
        if (!vm.arg_int(a, 1, n)) return false;
        auto& v = items(a[0]);
        if (n >= 0 && static_cast<std::uint64_t>(n) < v.size()) v.resize(static_cast<std::size_t>(n));
        return true;
    });
    d.method(K, T, "extend", {"self", "values"}, [](Vm& vm, Args a, Value&) {
        ListObj* l = as<ListObj>(a[0]);
        Value src = a[1];
        if (src.kind() == Kind::Vec || src.kind() == Kind::Tuple) {
            std::vector<Value> copy = items(src);  // src may be l itself
            if (!vm.work(copy.size()) || !vm.reserve_list(l, l->items.size() + copy.size())) return false;
            for (Value& x : copy) l->items.push_back(std::move(x));
            return true;
        }
        if (!vm.iter_init(src)) return false;
        return collect_into(vm, src, l);
    });
    d.method(K, T, "iter", {"self"}, [](Vm& vm, Args a, Value& out) { return iterator_of(vm, a[0], out); });
    d.method(K, T, "clone", {"self"}, [](Vm& vm, Args a, Value& out) {
        auto& v = items(a[0]);
        ListObj* l;
        if (!vm.work(v.size()) || !new_vec(vm, v.size(), out, l)) return false;
        l->items = v;
        return true;
    });
    d.method(K, T, "reverse", {"self"}, [](Vm& vm, Args a, Value&) {
        auto& v = items(a[0]);
        if (!vm.work(v.size())) return false;
        std::reverse(v.begin(), v.end());
        return true;
    });
    d.method(K, T, "join", {"self", "separator"}, [](Vm& vm, Args a, Value& out) {
        std::string_view sep;
        if (!vm.arg_string(a, 1, sep)) return false;
        auto& v = items(a[0]);
        std::size_t total = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i].kind() != Kind::String) {
                return vm.fail(ErrorKind::Type, "`Vec::join` joins strings; item " + std::to_string(i + 1) + " is " + vm.a_type(v[i]));
            }
            total += str(v[i]).size() + (i ? sep.size() : 0);
        }
        if (!vm.work(v.size() + total / 64)) return false;
        StringObj* s = vm.alloc_string(total);
        if (!s) return false;
        out = Value::adopt(Kind::String, s);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) s->s += sep;
            s->s += str(v[i]);
        }
        return true;
    });
    d.method(K, T, "sort", {"self"}, [](Vm& vm, Args a, Value&) {
        auto& v = items(a[0]);
        if (v.empty()) return true;
        Kind k = v[0].kind();
        for (const Value& x : v) {
            if (x.kind() != k || !(k == Kind::Int || k == Kind::String || k == Kind::Char || k == Kind::Byte || k == Kind::Bool || k == Kind::Float)) {
                return vm.fail(ErrorKind::Type, "`Vec::sort` sorts numbers, strings or characters of one kind; use sort_by for others");
            }
        }
        std::size_t n = v.size();
        std::uint64_t cost = n;
        for (std::size_t m = n; m > 1; m >>= 1) cost += n;
        if (!vm.work(cost)) return false;
        std::stable_sort(v.begin(), v.end(), [&](const Value& x, const Value& y) {
            if (k == Kind::Float) {
                double p = x.as_float(), q = y.as_float();
                if (std::isnan(p)) return false;
                if (std::isnan(q)) return true;
                return p < q;
            }
            return vm.compare(x, y) < 0;
        });
        return true;
    });
    d.method(K, T, "dedup", {"self"}, [](Vm& vm, Args a, Value&) {
        auto& v = items(a[0]);
        std::vector<Value> out;
        for (Value& x : v) {
            if (!out.empty()) {
                int r = vm.equals(out.back(), x);
                if (r < 0) return false;
                if (r == 1) continue;
            }
            out.push_back(std::move(x));
        }
        v.swap(out);
        return true;
    });
}

void object_methods(Defs& d) {
    const Kind K = Kind::Object;
    const char* T = "Object";
    d.method(K, T, "len", {"self"}, [](Vm&, Args a, Value& out) { out = Value::integer(static_cast<std::int64_t>(as<ObjectObj>(a[0])->map.size())); return true; });
    d.method(K, T, "is_empty", {"self"}, [](Vm&, Args a, Value& out) { out = Value::boolean(as<ObjectObj>(a[0])->map.empty()); return true; });
    d.method(K, T, "get", {"self", "key"}, [](Vm& vm, Args a, Value& out) {
        std::string_view k;
        if (!vm.arg_string(a, 1, k)) return false;
        auto& map = as<ObjectObj>(a[0])->map;
        auto it = map.find(k);
        if (it == map.end()) return none(out);
        return some(vm, it->second, out);
    });
    d.method(K, T, "contains_key", {"self", "key"}, [](Vm& vm, Args a, Value& out) {
        std::string_view k;
        if (!vm.arg_string(a, 1, k)) return false;
        out = Value::boolean(as<ObjectObj>(a[0])->map.count(k) > 0);
        return true;
    });
    d.method(K, T, "insert", {"self", "key", "value"}, [](Vm& vm, Args a, Value& out) {
        std::string_view k;
        if (!vm.arg_string(a, 1, k)) return false;
        auto& map = as<ObjectObj>(a[0])->map;
        auto it = map.find(k);
        if (it != map.end()) {
            Value old = std::move(it->second);
            it->second = a[2];
            return some(vm, std::move(old), out);
        }
        out = Value::none();
        return vm.object_set(as<ObjectObj>(a[0]), k, a[2]);
    });
    d.method(K, T, "remove", {"self", "key"}, [](Vm& vm, Args a, Value& out) {
        std::string_view k;
        if (!vm.arg_string(a, 1, k)) return false;
        ObjectObj* o = as<ObjectObj>(a[0]);
        auto it = o->map.find(k);
        if (it == o->map.end()) return none(out);
        Value old = std::move(it->second);
        std::size_t bytes = object_entry_bytes(it->first.size());
        o->map.erase(it);
        vm.heap().recharge(o, o->charged > bytes ? o->charged - bytes : 0);
        return some(vm, std::move(old), out);
    });
    auto listing = [](int what) {
        return [what](Vm& vm, Args a, Value& out) {
            auto& map = as<ObjectObj>(a[0])->map;
            Value vec;
            ListObj* l;
            if (!vm.work(map.size()) || !new_vec(vm, map.size(), vec, l)) return false;
            for (const auto& [k, x] : map) {
                if (what == 1) {
                    l->items.push_back(x);
                    continue;
                }
                Value key;
                if (!vm.make_string(k, key)) return false;
                if (what == 0) {
                    l->items.push_back(std::move(key));
                    continue;
                }
                ListObj* pair = vm.alloc_list(Kind::Tuple, 2);
                if (!pair) return false;
                pair->items.push_back(std::move(key));
                pair->items.push_back(x);
                l->items.push_back(Value::adopt(Kind::Tuple, pair));
            }
            return iterator_of(vm, std::move(vec), out);
        };
    };
    d.method(K, T, "keys", {"self"}, listing(0));
    d.method(K, T, "values", {"self"}, listing(1));
    d.method(K, T, "iter", {"self"}, listing(2));
    d.method(K, T, "clone", {"self"}, [](Vm& vm, Args a, Value& out) {
        if (!vm.make_object(out)) return false;
        for (const auto& [k, x] : as<ObjectObj>(a[0])->map) {
            if (!vm.work(1) || !vm.object_set(as<ObjectObj>(out), k, x)) return false;
        }
        return true;
    });
}

void option_result_methods(Defs& d) {
    for (Kind K : {Kind::Option, Kind::Result}) {
        bool opt = K == Kind::Option;
        const char* T = opt ? "Option" : "Result";
        auto good = [opt](const Value& v) { return opt ? !v.is_none() : as<BoxObj>(v)->ok; };
        d.method(K, T, opt ? "is_some" : "is_ok", {"self"}, [good](Vm&, Args a, Value& out) { out = Value::boolean(good(a[0])); return true; });
        d.method(K, T, opt ? "is_none" : "is_err", {"self"}, [good](Vm&, Args a, Value& out) { out = Value::boolean(!good(a[0])); return true; });
        d.method(K, T, "unwrap", {"self"}, [good, opt](Vm& vm, Args a, Value& out) {
            if (!good(a[0])) {
                if (opt) return vm.fail(ErrorKind::Panic, "called unwrap on None");
                return vm.fail(ErrorKind::Panic, "called unwrap on Err(" + vm.preview(as<BoxObj>(a[0])->inner) + ")");
            }
            out = as<BoxObj>(a[0])->inner;
            return true;
        });
        d.method(K, T, "expect", {"self", "message"}, [good](Vm& vm, Args a, Value& out) {
            if (!good(a[0])) {
                std::string_view msg;
                if (!vm.arg_string(a, 1, msg)) return false;
                return vm.fail(ErrorKind::Panic, std::string(msg));
            }
            out = as<BoxObj>(a[0])->inner;
            return true;
        });
        d.method(K, T, "unwrap_or", {"self", "default"}, [good](Vm&, Args a, Value& out) {
            out = good(a[0]) ? as<BoxObj>(a[0])->inner : a[1];
            return true;
        });
    }
    d.method(Kind::Option, "Option", "ok_or", {"self", "error"}, [](Vm& vm, Args a, Value& out) {
        if (a[0].is_none()) return vm.make_box(Kind::Result, false, a[1], out);
        return ok(vm, as<BoxObj>(a[0])->inner, out);
    });
    d.method(Kind::Result, "Result", "unwrap_err", {"self"}, [](Vm& vm, Args a, Value& out) {
        if (as<BoxObj>(a[0])->ok) return vm.fail(ErrorKind::Panic, "called unwrap_err on Ok");
        out = as<BoxObj>(a[0])->inner;
        return true;
    });
    d.method(Kind::Result, "Result", "ok", {"self"}, [](Vm& vm, Args a, Value& out) {
        if (!as<BoxObj>(a[0])->ok) return none(out);
        return some(vm, as<BoxObj>(a[0])->inner, out);
    });
    d.method(Kind::Result, "Result", "err", {"self"}, [](Vm& vm, Args a, Value& out) {
        if (as<BoxObj>(a[0])->ok) return none(out);
        return some(vm, as<BoxObj>(a[0])->inner, out);
    });
}

void number_methods(Defs& d) {
    const Kind I = Kind::Int;
    d.method(I, "i64", "to_string", {"self"}, to_string);
    d.method(Kind::Float, "f64", "to_string", {"self"}, to_string);
    d.method(Kind::Char, "char", "to_string", {"self"}, to_string);
    d.method(Kind::Bool, "bool", "to_string", {"self"}, to_string);
    d.method(I, "i64", "abs", {"self"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t x = a[0].as_int();
        if (x == INT64_MIN) return vm.fail(ErrorKind::Overflow, "integer overflow in abs(" + std::to_string(x) + ")");
        out = Value::integer(x < 0 ? -x : x);
        return true;
    });
    d.method(I, "i64", "signum", {"self"}, [](Vm&, Args a, Value& out) { out = Value::integer((a[0].as_int() > 0) - (a[0].as_int() < 0)); return true; });
    d.method(I, "i64", "pow", {"self", "exponent"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t e;
        if (!vm.arg_int(a, 1, e)) return false;
        if (e < 0) return vm.fail(ErrorKind::Type, "`i64::pow` takes an exponent of 0 or more");
        std::int64_t base = a[0].as_int(), r = 1;
        for (std::int64_t i = 0; i < e; ++i) {
            if (r == 0 || base == 1) break;
            if (__builtin_mul_overflow(r, base, &r)) return vm.fail(ErrorKind::Overflow, "integer overflow in " + std::to_string(base) + ".pow(" + std::to_string(e) + ")");
            if (base == -1 && i > 64) {
                r = (e % 2) ? -1 : 1;
                break;
            }
        }
        out = Value::integer(r);
        return true;
    });
    auto minmax = [](bool max) {
        return [max](Vm& vm, Args a, Value& out) {
            if (a[1].kind() != a[0].kind()) return vm.arg_error(a, 1, a[0].kind() == Kind::Int ? "an i64" : "an f64");
            int c = vm.compare(a[0], a[1]);
            if (c == 2) return false;
            if (c == 3) out = Value::floating(NAN);
            else out = (max ? c >= 0 : c <= 0) ? a[0] : a[1];
            return true;
        };
    };
    d.method(I, "i64", "min", {"self", "other"}, minmax(false));
    d.method(I, "i64", "max", {"self", "other"}, minmax(true));
    d.method(Kind::Float, "f64", "min", {"self", "other"}, minmax(false));
    d.method(Kind::Float, "f64", "max", {"self", "other"}, minmax(true));
    auto checked = [](Op op) {
        return [op](Vm& vm, Args a, Value& out) {
            std::int64_t y;
            if (!vm.arg_int(a, 1, y)) return false;
            std::int64_t x = a[0].as_int(), r = 0;
            bool bad = false;
            if (op == Op::Add) bad = __builtin_add_overflow(x, y, &r);
            else if (op == Op::Sub) bad = __builtin_sub_overflow(x, y, &r);
            else if (op == Op::Mul) bad = __builtin_mul_overflow(x, y, &r);
            else {
                bad = y == 0 || (x == INT64_MIN && y == -1);
                if (!bad) r = x / y;
            }
            if (bad) return none(out);
            return some(vm, Value::integer(r), out);
        };
    };
    d.method(I, "i64", "checked_add", {"self", "other"}, checked(Op::Add));
    d.method(I, "i64", "checked_sub", {"self", "other"}, checked(Op::Sub));
    d.method(I, "i64", "checked_mul", {"self", "other"}, checked(Op::Mul));
    d.method(I, "i64", "checked_div", {"self", "other"}, checked(Op::Div));
    auto wrapping = [](Op op) {
        return [op](Vm& vm, Args a, Value& out) {
            std::int64_t y;
            if (!vm.arg_int(a, 1, y)) return false;
            std::uint64_t x = static_cast<std::uint64_t>(a[0].as_int()), u = static_cast<std::uint64_t>(y);
            std::uint64_t r = op == Op::Add ? x + u : op == Op::Sub ? x - u : x * u;
            out = Value::integer(static_cast<std::int64_t>(r));
            return true;
        };
    };
    d.method(I, "i64", "wrapping_add", {"self", "other"}, wrapping(Op::Add));
    d.method(I, "i64", "wrapping_sub", {"self", "other"}, wrapping(Op::Sub));
    d.method(I, "i64", "wrapping_mul", {"self", "other"}, wrapping(Op::Mul));
    auto cmp = [](Vm& vm, Args a, Value& out) {
        if (a[1].kind() != a[0].kind()) return vm.arg_error(a, 1, "a value of the same kind");
        int c = vm.compare(a[0], a[1]);
        if (c == 2) return false;
        return ordering(vm, c, out);
    };
    d.method(I, "i64", "cmp", {"self", "other"}, cmp);
    d.method(Kind::String, "String", "cmp", {"self", "other"}, cmp);
    d.method(Kind::Char, "char", "cmp", {"self", "other"}, cmp);
    d.method(Kind::Byte, "u8", "cmp", {"self", "other"}, cmp);
    d.method(Kind::Float, "f64", "partial_cmp", {"self", "other"}, [](Vm& vm, Args a, Value& out) {
        double y;
        if (!vm.arg_float(a, 1, y)) return false;
        double x = a[0].as_float();
        if (std::isnan(x) || std::isnan(y)) return none(out);
        Value o;
        ordering(vm, x < y ? -1 : x > y, o);
        return some(vm, std::move(o), out);
    });
    struct F { const char* name; double (*f)(double); };
    static const F floats[] = {{"abs", std::fabs}, {"floor", std::floor}, {"ceil", std::ceil},
                               {"round", std::round}, {"sqrt", std::sqrt}, {"sin", std::sin},
                               {"cos", std::cos}, {"tan", std::tan}, {"ln", std::log},
                               {"exp", std::exp}, {"trunc", std::trunc}};
    for (const F& f : floats) {
        double (*fp)(double) = f.f;
        d.method(Kind::Float, "f64", f.name, {"self"}, [fp](Vm&, Args a, Value& out) { out = Value::floating(fp(a[0].as_float())); return true; });
    }
    d.method(Kind::Float, "f64", "powf", {"self", "exponent"}, [](Vm& vm, Args a, Value& out) {
        double e;
        if (!vm.arg_float(a, 1, e)) return false;
        out = Value::floating(std::pow(a[0].as_float(), e));
        return true;
    });
    d.method(Kind::Float, "f64", "powi", {"self", "exponent"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t e;
        if (!vm.arg_int(a, 1, e)) return false;
        out = Value::floating(std::pow(a[0].as_float(), static_cast<double>(e)));
        return true;
    });
    d.method(Kind::Float, "f64", "is_nan", {"self"}, [](Vm&, Args a, Value& out) { out = Value::boolean(std::isnan(a[0].as_float())); return true; });
    d.method(Kind::Float, "f64", "is_finite", {"self"}, [](Vm&, Args a, Value& out) { out = Value::boolean(std::isfinite(a[0].as_float())); return true; });

    auto char_test = [](bool (*test)(char32_t)) {
        return [test](Vm&, Args a, Value& out) { out = Value::boolean(test(a[0].as_char())); return true; };
    };
    d.method(Kind::Char, "char", "is_alphabetic", {"self"}, char_test(mdtext::is_alphabetic));
    d.method(Kind::Char, "char", "is_numeric", {"self"}, char_test(mdtext::is_numeric));
    d.method(Kind::Char, "char", "is_alphanumeric", {"self"}, char_test(mdtext::is_letter_or_digit));
    d.method(Kind::Char, "char", "is_whitespace", {"self"}, char_test(mdtext::is_white_space));
    d.method(Kind::Char, "char", "is_uppercase", {"self"}, char_test(mdtext::is_uppercase));
    d.method(Kind::Char, "char", "is_ascii_digit", {"self"}, char_test([](char32_t c) { return c >= '0' && c <= '9'; }));
    d.method(Kind::Char, "char", "to_digit", {"self", "radix"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t radix;
        if (!vm.arg_int(a, 1, radix)) return false;
        if (radix < 2 || radix > 36) return vm.fail(ErrorKind::Type, "`char::to_digit` takes a radix from 2 to 36");
        char32_t c = a[0].as_char();
        std::int64_t v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
        if (v >= radix) return none(out);
        return some(vm, Value::integer(v), out);
    });
}

void iterator_methods(Defs& d) {
    const Kind K = Kind::Iterator;
    const char* T = "Iterator";
    d.method(K, T, "next", {"self"}, [](Vm& vm, Args a, Value& out) {
        Value x;
        bool done = false;
        vm.iter_next(as<ListObj>(a[0]), x, done);
        if (done) return none(out);
        return some(vm, std::move(x), out);
    });
    d.method(K, T, "iter", {"self"}, [](Vm&, Args a, Value& out) { out = a[0]; return true; });
    auto collect_vec = [](Vm& vm, Args a, Value& out) {
        ListObj* l;
        return new_vec(vm, 0, out, l) && collect_into(vm, a[0], l);
    };
    d.method(K, T, "collect", {"self"}, collect_vec);
    d.method(K, T, "collect::<Vec>", {"self"}, collect_vec);
    d.method(K, T, "collect::<String>", {"self"}, [](Vm& vm, Args a, Value& out) {
        StringObj* s = vm.alloc_string(0);
        if (!s) return false;
        out = Value::adopt(Kind::String, s);
        return for_each_item(vm, as<ListObj>(a[0]), [&](Value& x) {
            std::string piece;
            if (!vm.work(1) || !vm.display(x, piece) || !vm.reserve_string(s, s->s.size() + piece.size())) return false;
            s->s += piece;
            return true;
        });
    });
    d.method(K, T, "collect::<Object>", {"self"}, [](Vm& vm, Args a, Value& out) {
        if (!vm.make_object(out)) return false;
        return for_each_item(vm, as<ListObj>(a[0]), [&](Value& x) {
            if (x.kind() != Kind::Tuple || items(x).size() != 2 || items(x)[0].kind() != Kind::String) {
                return vm.fail(ErrorKind::Type, "collecting an Object takes (key, value) pairs with String keys");
            }
            return vm.work(1) && vm.object_set(as<ObjectObj>(out), str(items(x)[0]), items(x)[1]);
        });
    });
    d.method(K, T, "count", {"self"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t n = 0;
        const bool counted = for_each_item(vm, as<ListObj>(a[0]), [&](Value&) {
            ++n;
            return vm.work(1);
        });
        if (!counted) return false;
        out = Value::integer(n);
        return true;
    });
    d.method(K, T, "sum", {"self"}, [](Vm& vm, Args a, Value& out) {
        Value acc = Value::integer(0);
        bool first = true;
        const bool summed = for_each_item(vm, as<ListObj>(a[0]), [&](Value& x) {
            if (!vm.work(1)) return false;
            if (first && x.kind() == Kind::Float) acc = Value::floating(0);
            first = false;
            if (x.kind() == Kind::Int && acc.kind() == Kind::Int) {
                std::int64_t r;
                if (__builtin_add_overflow(acc.as_int(), x.as_int(), &r)) return vm.fail(ErrorKind::Overflow, "integer overflow in sum");
                acc = Value::integer(r);
            } else if (x.kind() == Kind::Float && acc.kind() == Kind::Float) {
                acc = Value::floating(acc.as_float() + x.as_float());
            } else {
                return vm.fail(ErrorKind::Type, "`Iterator::sum` adds i64 or f64 values, not " + vm.a_type(x));
            }
            return true;
        });
        if (!summed) return false;
        out = std::move(acc);
        return true;
    });
    auto reshape = [](int what) {
        return [what](Vm& vm, Args a, Value& out) {
            std::int64_t n = 0;
            if (what >= 2 && !vm.arg_int(a, 1, n)) return false;
            if (n < 0) n = 0;
            Value vec;
            ListObj* l;
            if (!new_vec(vm, 0, vec, l)) return false;
            ListObj* it = as<ListObj>(a[0]);
            std::int64_t i = 0;
            while (true) {
                if (what == 3 && i >= n) break;
                Value x;
                bool done = false;
                vm.iter_next(it, x, done);
                if (done) break;
                if (!vm.work(1)) return false;
                if (what == 0) {
                    ListObj* pair = vm.alloc_list(Kind::Tuple, 2);
                    if (!pair) return false;
                    pair->items.push_back(Value::integer(i));
                    pair->items.push_back(std::move(x));
                    x = Value::adopt(Kind::Tuple, pair);
                }
                ++i;
                if (what == 2 && i <= n) continue;
                if (!vm.list_push(l, std::move(x))) return false;
            }
            if (what == 1) std::reverse(l->items.begin(), l->items.end());
            return iterator_of(vm, std::move(vec), out);
        };
    };
    d.method(K, T, "enumerate", {"self"}, reshape(0));
    d.method(K, T, "rev", {"self"}, reshape(1));
    d.method(K, T, "skip", {"self", "count"}, reshape(2));
    d.method(K, T, "take", {"self", "count"}, reshape(3));
    d.method(Kind::Range, "Range", "iter", {"self"}, [](Vm& vm, Args a, Value& out) { return iterator_of(vm, a[0], out); });
    d.method(Kind::Range, "Range", "contains", {"self", "value"}, [](Vm& vm, Args a, Value& out) {
        RangeObj* r = as<RangeObj>(a[0]);
        bool in = true;
        if (r->has_start) {
            int c = vm.compare(r->start, a[1]);
            if (c == 2) return false;
            in = in && c <= 0 && c != 3;
        }
        if (r->has_end) {
            int c = vm.compare(a[1], r->end);
            if (c == 2) return false;
            in = in && (r->inclusive ? c <= 0 : c < 0) && c != 3;
        }
        out = Value::boolean(in);
        return true;
    });
    d.method(Kind::Tuple, "Tuple", "len", {"self"}, [](Vm&, Args a, Value& out) { out = Value::integer(static_cast<std::int64_t>(items(a[0]).size())); return true; });
    d.method(Kind::Bytes, "Bytes", "len", {"self"}, [](Vm&, Args a, Value& out) { out = Value::integer(static_cast<std::int64_t>(as<BytesObj>(a[0])->bytes.size())); return true; });
}

}  // namespace

void install_default_modules(Context& context) {
    Defs d{context};
    string_methods(d);
    vec_methods(d);
    object_methods(d);
    option_result_methods(d);
    number_methods(d);
    iterator_methods(d);

    Module root({});
    auto vec = root.register_type("Vec");
    (void)vec->associated(fn("new", {}, [](Vm& vm, Args, Value& out) {
        ListObj* l;
        return new_vec(vm, 0, out, l);
    }));
    (void)vec->associated(fn("with_capacity", {"capacity"}, [](Vm& vm, Args a, Value& out) {
        std::int64_t n;
        if (!vm.arg_int(a, 0, n)) return false;
        if (n < 0) n = 0;
        ListObj* l;
        return new_vec(vm, static_cast<std::size_t>(n), out, l);
    }));
    auto string = root.register_type("String");
    (void)string->associated(fn("new", {}, [](Vm& vm, Args, Value& out) { return vm.make_string("", out); }));
    (void)string->associated(fn("from", {"text"}, [](Vm& vm, Args a, Value& out) {
        std::string_view s;
        return vm.arg_string(a, 0, s) && vm.make_string(s, out);
    }));
    auto object = root.register_type("Object");
    (void)object->associated(fn("new", {}, [](Vm& vm, Args, Value& out) { return vm.make_object(out); }));
    (void)context.install(std::move(root));

    Module cmp({"std", "cmp"});
    (void)cmp.enumeration("Ordering", {"Less", "Equal", "Greater"});
    (void)context.install(std::move(cmp));
}

std::shared_ptr<Context> default_context() {
    auto ctx = std::make_shared<Context>();
    install_default_modules(*ctx);
    return ctx;
}

}  // namespace tavrik::script
