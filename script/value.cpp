#include "script/value.h"

namespace tavrik::script {

namespace {
void add(std::vector<Obj*>& out, const Value& v) {
    if (Obj* o = v.obj()) out.push_back(o);
}
}  // namespace

void ListObj::trace(std::vector<Obj*>& out) const {
    for (const Value& v : items) add(out, v);
}
void ListObj::clear() {
    std::vector<Value> gone;
    gone.swap(items);
}
void ObjectObj::trace(std::vector<Obj*>& out) const {
    for (const auto& [k, v] : map) add(out, v);
}
void ObjectObj::clear() {
    std::map<std::string, Value, std::less<>> gone;
    gone.swap(map);
}
void BoxObj::trace(std::vector<Obj*>& out) const { add(out, inner); }
void BoxObj::clear() { Value gone = std::move(inner); }
void RangeObj::trace(std::vector<Obj*>& out) const {
    add(out, start);
    add(out, end);
}
void RangeObj::clear() {
    Value a = std::move(start), b = std::move(end);
}
void FunctionObj::trace(std::vector<Obj*>& out) const {
    for (const Value& v : captures) add(out, v);
}
void FunctionObj::clear() {
    std::vector<Value> gone;
    gone.swap(captures);
}
void HostObj::trace(std::vector<Obj*>& out) const {
    for (const Value& v : fields) add(out, v);
}
void HostObj::clear() {
    std::vector<Value> gone;
    gone.swap(fields);
}

Heap::~Heap() {
    // Break every cycle, then free what is left; the allowance is credited as usual.
    std::vector<Obj*> all;
    for (Obj* o = head_; o; o = o->next) all.push_back(o);
    for (Obj* o : all) ++o->rc;
    for (Obj* o : all) o->clear();
    for (Obj* o : all) {
        if (--o->rc == 0) release(o);
    }
    // Objects still referenced from outside (a leak of the host) are freed all the same.
    while (head_) {
        Obj* o = head_;
        head_ = o->next;
        credit_memory(o->charged);
        o->heap = nullptr;
        delete o;
    }
}

void Heap::link(Obj* o) {
    o->heap = this;
    o->next = head_;
    if (head_) head_->prev = o;
    head_ = o;
    ++count_;
}

bool Heap::recharge(Obj* o, std::size_t total) {
    if (total > o->charged) {
        if (!charge_memory(total - o->charged)) return false;
    } else {
        credit_memory(o->charged - total);
    }
    o->charged = total;
    return true;
}

void Heap::release(Obj* o) {
    pending_.push_back(o);
    if (!draining_) drain();
}

// Freeing an object releases its children, which only queue here: no recursion.
void Heap::drain() {
    draining_ = true;
    while (!pending_.empty()) {
        Obj* o = pending_.back();
        pending_.pop_back();
        if (o->prev) o->prev->next = o->next;
        else head_ = o->next;
        if (o->next) o->next->prev = o->prev;
        --count_;
        credit_memory(o->charged);
        delete o;
    }
    draining_ = false;
}

void Heap::collect() {
    if (collecting_ || draining_) return;
    // A script that makes the collector run again and again pays for it in instructions.
    charge_budget(1 + count_ / 8);
    collecting_ = true;
    maybe_cycles_ = false;
    std::vector<Obj*> children;
    for (Obj* o = head_; o; o = o->next) {
        o->gc_refs = o->rc;
        o->gc_mark = false;
    }
    for (Obj* o = head_; o; o = o->next) {
        children.clear();
        o->trace(children);
        for (Obj* c : children) --c->gc_refs;
    }
    // What is referenced from outside the heap is alive, and so is all it reaches.
    std::vector<Obj*> work;
    for (Obj* o = head_; o; o = o->next) {
        if (o->gc_refs > 0) {
            o->gc_mark = true;
            work.push_back(o);
        }
    }
    while (!work.empty()) {
        Obj* o = work.back();
        work.pop_back();
        children.clear();
        o->trace(children);
        for (Obj* c : children) {
            if (!c->gc_mark) {
                c->gc_mark = true;
                work.push_back(c);
            }
        }
    }
    std::vector<Obj*> garbage;
    for (Obj* o = head_; o; o = o->next) {
        if (!o->gc_mark) garbage.push_back(o);
    }
    for (Obj* o : garbage) ++o->rc;
    for (Obj* o : garbage) o->clear();
    for (Obj* o : garbage) {
        if (--o->rc == 0) release(o);
    }
    collecting_ = false;
}

}  // namespace tavrik::script
