#pragma once
// The faces tried for characters a text font lacks, after the family's own faces: the system's
// colour emoji face, then fontconfig's fallback order for sans-serif text, trimmed to the faces
// that add characters the ones before them lack (CJK and the other scripts). Read from fontconfig
// once per process, on first use; a face's file is read only when a character first needs it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {

struct FallbackFace {
    std::string path;
    std::uint32_t index = 0;
    // The characters it has, as sorted, inclusive ranges.
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool colour = false;  // colour bitmaps at fixed sizes, scaled to the text
    bool covers(char32_t codepoint) const;
};

const std::vector<FallbackFace>& system_fallback_faces();

}  // namespace tavrik
