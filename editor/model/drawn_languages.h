#pragma once
// The drawn block languages as the editor's parse sees them: which fence languages
// some renderer draws, and a generation that changes when the set of renderers changes.
// Renderers register with the media layer; a build without any draws every fence as code.

#include <cstdint>
#include <string_view>

namespace tavrik {

class DrawnLanguages {
public:
    virtual ~DrawnLanguages() = default;
    // Some registered renderer accepts the language (names compared case-insensitively).
    virtual bool has_renderer(std::string_view language) const = 0;
    virtual std::uint64_t generation() const = 0;
};

// No renderers: every fence stays code and math blocks stay text.
class NoDrawnLanguages final : public DrawnLanguages {
public:
    bool has_renderer(std::string_view) const override { return false; }
    std::uint64_t generation() const override { return 0; }
};

}  // namespace tavrik
