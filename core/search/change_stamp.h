#pragma once

#include <cstdint>

namespace tavrik {

// A stamp that moves with every change it marks and that no copy shares: a copy or a move of
// its holder gets a stamp of its own.
class ChangeStamp {
public:
    ChangeStamp() : value_(fresh()) {}
    ChangeStamp(const ChangeStamp&) : value_(fresh()) {}
    ChangeStamp& operator=(const ChangeStamp&) {
        value_ = fresh();
        return *this;
    }
    void bump() { value_ = fresh(); }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t fresh();
    std::uint64_t value_;
};

}  // namespace tavrik
