#pragma once
// Script values. Scalars live in the value itself; strings, byte strings, vectors, tuples,
// objects, options, results, ranges, functions, iterators and host objects live on the script
// heap and are shared by copies (reference counted). Every heap object is charged to the
// thread's memory allowance before it is made and credited when it goes; cycles are found by
// the heap's collector.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrik::script {

enum class Kind : std::uint8_t {
    Unit, Bool, Byte, Char, Int, Float, Variant,  // held inline
    String, Bytes, Vec, Tuple, Object, Option, Result, Range, Function, Iterator, Host,
};

inline bool is_heap_kind(Kind k) { return k >= Kind::String; }

struct Obj;
class Heap;

class Value {
public:
    Value() : kind_(Kind::Unit), bits_(0) {}
    static Value boolean(bool b) { Value v(Kind::Bool); v.b_ = b; return v; }
    static Value byte(std::uint8_t b) { Value v(Kind::Byte); v.bits_ = b; return v; }
    static Value character(char32_t c) { Value v(Kind::Char); v.bits_ = c; return v; }
    static Value integer(std::int64_t i) { Value v(Kind::Int); v.i_ = i; return v; }
    static Value floating(double f) { Value v(Kind::Float); v.f_ = f; return v; }
    static Value none() { Value v(Kind::Option); v.o_ = nullptr; return v; }
    // An enumeration value: its type's number and its variant's number.
    static Value variant(std::uint32_t type, std::uint32_t index) {
        Value v(Kind::Variant);
        v.bits_ = (std::uint64_t{type} << 32) | index;
        return v;
    }
    // Takes over the one reference a freshly made object holds.
    static Value adopt(Kind kind, Obj* o) { Value v(kind); v.o_ = o; return v; }

    Value(const Value& other) : kind_(other.kind_), bits_(other.bits_) { retain(); }
    Value(Value&& other) noexcept : kind_(other.kind_), bits_(other.bits_) {
        other.kind_ = Kind::Unit;
        other.bits_ = 0;
    }
    Value& operator=(const Value& other) {
        if (this != &other) {
            Value copy(other);
            swap(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Value moved(std::move(other));
            swap(moved);
        }
        return *this;
    }
    ~Value() { release(); }

    void swap(Value& other) noexcept {
        std::swap(kind_, other.kind_);
        std::swap(bits_, other.bits_);
    }

    Kind kind() const { return kind_; }
    bool as_bool() const { return b_; }
    std::uint8_t as_byte() const { return static_cast<std::uint8_t>(bits_); }
    char32_t as_char() const { return static_cast<char32_t>(bits_); }
    std::int64_t as_int() const { return i_; }
    double as_float() const { return f_; }
    std::uint32_t variant_type() const { return static_cast<std::uint32_t>(bits_ >> 32); }
    std::uint32_t variant_index() const { return static_cast<std::uint32_t>(bits_); }
    Obj* obj() const { return is_heap_kind(kind_) ? o_ : nullptr; }
    bool is_none() const { return kind_ == Kind::Option && o_ == nullptr; }

private:
    explicit Value(Kind k) : kind_(k), bits_(0) {}
    inline void retain() const;
    inline void release();

    Kind kind_;
    union {
        bool b_;
        std::int64_t i_;
        double f_;
        std::uint64_t bits_;
        Obj* o_;
    };
};

// The header of every heap object.
struct Obj {
    std::uint32_t rc = 1;
    Kind kind;
    bool gc_mark = false;
    std::int64_t gc_refs = 0;
    Heap* heap = nullptr;
    std::size_t charged = 0;
    Obj* prev = nullptr;
    Obj* next = nullptr;

    explicit Obj(Kind k) : kind(k) {}
    virtual ~Obj() = default;
    // Appends the heap objects this one refers to.
    virtual void trace(std::vector<Obj*>& out) const = 0;
    // Lets go of every value held, to break a cycle.
    virtual void clear() = 0;
};

struct StringObj final : Obj {
    StringObj() : Obj(Kind::String) {}
    std::string s;
    void trace(std::vector<Obj*>&) const override {}
    void clear() override {}
};

struct BytesObj final : Obj {
    BytesObj() : Obj(Kind::Bytes) {}
    std::vector<std::uint8_t> bytes;
    void trace(std::vector<Obj*>&) const override {}
    void clear() override {}
};

// Vectors, tuples and iterators hold a list of values.
struct ListObj final : Obj {
    explicit ListObj(Kind k) : Obj(k) {}
    std::vector<Value> items;
    // Iterators: the next position, or a counting range.
    std::size_t pos = 0;
    bool counting = false;
    std::int64_t next_int = 0, end_int = 0;
    void trace(std::vector<Obj*>& out) const override;
    void clear() override;
};

// What one entry of an object costs: its tree node, and its key's bytes when they don't fit
// in the string itself.
inline std::size_t object_entry_bytes(std::size_t key_size) {
    return sizeof(std::pair<const std::string, Value>) + 4 * sizeof(void*) + (key_size > 15 ? key_size + 1 : 0);
}

struct ObjectObj final : Obj {
    ObjectObj() : Obj(Kind::Object) {}
    std::map<std::string, Value, std::less<>> map;
    void trace(std::vector<Obj*>& out) const override;
    void clear() override;
};

// Some(v), Ok(v) and Err(v).
struct BoxObj final : Obj {
    explicit BoxObj(Kind k) : Obj(k) {}
    Value inner;
    bool ok = true;
    void trace(std::vector<Obj*>& out) const override;
    void clear() override;
};

struct RangeObj final : Obj {
    RangeObj() : Obj(Kind::Range) {}
    Value start, end;  // Unit for an open end
    bool has_start = false, has_end = false, inclusive = false;
    void trace(std::vector<Obj*>& out) const override;
    void clear() override;
};

// A script function with the values its closure captured, or a native function.
struct FunctionObj final : Obj {
    FunctionObj() : Obj(Kind::Function) {}
    bool native = false;
    std::uint32_t index = 0;
    std::vector<Value> captures;
    void trace(std::vector<Obj*>& out) const override;
    void clear() override;
};

// Data a host type attaches to its objects.
struct HostData {
    virtual ~HostData() = default;
};

struct HostObj final : Obj {
    HostObj() : Obj(Kind::Host) {}
    std::uint32_t type = 0;
    std::vector<Value> fields;
    std::shared_ptr<HostData> data;
    void trace(std::vector<Obj*>& out) const override;
    void clear() override;
};

// Owns every heap object of one script runtime; one thread only.
class Heap {
public:
    Heap() = default;
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // Makes an object after charging its size plus `extra` bytes; nullptr when refused.
    template <typename T, typename... Args>
    T* make(std::size_t extra, Args&&... args);

    // Charges or credits the difference when an object's buffers change size.
    bool recharge(Obj* o, std::size_t total);

    void release(Obj* o);
    // Frees every object that only cycles keep alive.
    void collect();
    // A cycle can only become unreachable when a reference to a shared object goes; without
    // one since the last collection there is nothing to collect.
    void note_shared_drop() { maybe_cycles_ = true; }
    bool maybe_cycles() const { return maybe_cycles_; }
    std::size_t object_count() const { return count_; }
    static void collect_hook(void* heap) { static_cast<Heap*>(heap)->collect(); }

private:
    void link(Obj* o);
    void drain();

    Obj* head_ = nullptr;
    std::size_t count_ = 0;
    std::vector<Obj*> pending_;
    bool draining_ = false;
    bool collecting_ = false;
    bool maybe_cycles_ = false;
};

inline void Value::retain() const {
    if (is_heap_kind(kind_) && o_) ++o_->rc;
}
inline void Value::release() {
    if (is_heap_kind(kind_) && o_) {
        if (--o_->rc == 0) o_->heap->release(o_);
        else o_->heap->note_shared_drop();
    }
}

// The heap object of a value known to hold a T.
template <typename T>
T* as(const Value& v) {
    return static_cast<T*>(v.obj());
}

}  // namespace tavrik::script

#include "script/limits.h"

namespace tavrik::script {

template <typename T, typename... Args>
T* Heap::make(std::size_t extra, Args&&... args) {
    std::size_t size = sizeof(T) + extra;
    if (extra > SIZE_MAX - sizeof(T) || !charge_memory(size)) return nullptr;
    T* o = new T(std::forward<Args>(args)...);
    o->charged = size;
    link(o);
    return o;
}

}  // namespace tavrik::script
