#pragma once
// A text face: the families a kit or editor text uses, and the choice of family for a weight
// and an italic request.

#include <optional>
#include <string>

namespace tavrik {

struct FontFace {
    std::string regular;
    std::optional<std::string> italic{};
    std::optional<std::string> bold{};
    std::optional<std::string> bold_italic{};
    bool has_wght = false;  // variable weight axis
    bool has_opsz = false;  // variable optical-size axis
};

struct FamilyChoice {
    std::string family;
    bool slanted = false;
    friend bool operator==(const FamilyChoice&, const FamilyChoice&) = default;
};

FamilyChoice pick_font_family(const FontFace& face, float weight, bool italic);

// The default faces built from the registry's standard families.
FontFace default_ui_face();

}  // namespace tavrik
