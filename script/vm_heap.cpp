// The Vm's errors and its allocations, each charged to the thread's allowance before it is made.

#include "script/vm.h"

#include <cstdint>
#include <string>

namespace tavrik::script {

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

}  // namespace tavrik::script
