// Fields, indexes and iteration over values.

#include "script/vm.h"

#include <cstdint>
#include <string>

namespace tavrik::script {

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

}  // namespace tavrik::script
