#pragma once
// A font database that answers from a list of faces given to it: the nearest weight of the
// family (ASCII case ignored), the asked slant first.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/unicode_text.h"
#include "ui/kit/fonts/system_fonts.h"

namespace tavrik {

class FixedSystemFonts final : public SystemFonts {
public:
    explicit FixedSystemFonts(std::vector<SystemFace> faces) : faces_(std::move(faces)) {}
    std::optional<SystemFace> match(std::string_view family, int weight, bool italic) const override {
        const SystemFace* best = nullptr;
        int best_cost = 0;
        for (const SystemFace& face : faces_) {
            bool named = false;
            for (const std::string& name : face.families) named = named || mdtext::equals_ignore_ascii_case(name, family);
            if (!named) continue;
            const int cost = std::abs(face.weight - weight) + (face.italic != italic ? 1000 : 0);
            if (!best || cost < best_cost) best = &face, best_cost = cost;
        }
        if (!best) return std::nullopt;
        return *best;
    }
    std::vector<SystemFace> faces() const override { return faces_; }

private:
    std::vector<SystemFace> faces_;
};

}  // namespace tavrik
