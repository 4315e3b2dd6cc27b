#pragma once
// A value shared by a table and the snapshots taken of it, with the number of holders: taking a
// snapshot copies the refs, and the table copies a value a snapshot still holds before it
// writes it (own). A holder that lets go on another thread releases its reads with the count;
// the table acquires them before it writes a value it finds it holds alone.

#include <atomic>
#include <cstddef>
#include <memory>

namespace tavrik {

template <typename T>
class SharedChunkRef {
public:
    SharedChunkRef() = default;
    SharedChunkRef(const SharedChunkRef& other) : held_(other.held_) {
        if (held_) held_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    SharedChunkRef(SharedChunkRef&& other) noexcept : held_(other.held_) { other.held_ = nullptr; }
    SharedChunkRef& operator=(const SharedChunkRef& other) {
        if (other.held_) other.held_->holders.fetch_add(1, std::memory_order_relaxed);
        reset();
        held_ = other.held_;
        return *this;
    }
    SharedChunkRef& operator=(SharedChunkRef&& other) noexcept {
        if (this == &other) return *this;
        reset();
        held_ = other.held_;
        other.held_ = nullptr;
        return *this;
    }
    ~SharedChunkRef() { reset(); }

    // A new value, held by this alone.
    static SharedChunkRef make() { return SharedChunkRef(new Held); }

    explicit operator bool() const { return held_ != nullptr; }
    const T& operator*() const { return held_->value; }
    const T* operator->() const { return &held_->value; }
    // True when no other holder reads the value: then it may be written through `value`.
    bool alone() const { return held_ && held_->holders.load(std::memory_order_acquire) == 1; }
    T& value() { return held_->value; }
    // The value for writing: made when there is none, copied while another holder reads it.
    T& own() {
        if (!held_) *this = make();
        else if (!alone()) *this = copy_of(held_->value);
        return held_->value;
    }
    void reset() {
        if (held_ && held_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held_;
        held_ = nullptr;
    }

private:
    struct Held {
        T value{};
        std::atomic<std::size_t> holders{1};
    };
    // A copy of `value`, held by this alone.
    static SharedChunkRef copy_of(const T& value) {
        auto held = std::make_unique<Held>();
        held->value = value;
        return SharedChunkRef(held.release());
    }
    explicit SharedChunkRef(Held* held) : held_(held) {}
    Held* held_ = nullptr;
};

}  // namespace tavrik
