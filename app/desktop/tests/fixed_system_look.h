#pragma once
// A system look that answers what the test sets.

#include <chrono>
#include <optional>

#include "app/desktop/system_look.h"

namespace tavrik {

class FixedSystemLook final : public SystemLook {
public:
    explicit FixedSystemLook(std::optional<bool> light = std::nullopt) : light_(light) {}
    std::optional<bool> light() const override { return light_; }
    void refresh() override { ++refreshes; }
    void settle(std::chrono::milliseconds) override {}
    void set_light(std::optional<bool> light) { light_ = light; }
    int refreshes = 0;

private:
    std::optional<bool> light_;
};

}  // namespace tavrik
