#include "ui/kit/fonts/fallback_fonts.h"

#include <algorithm>
#include <set>

#include <fontconfig/fontconfig.h>

namespace tavrik {
namespace {

std::vector<std::pair<char32_t, char32_t>> charset_ranges(FcCharSet* set) {
    std::vector<std::pair<char32_t, char32_t>> out;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(set, map, &next)) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
            for (int bit = 0; bit < 32; ++bit) {
                if (!(map[word] & (FcChar32{1} << bit))) continue;
                const char32_t cp = base + static_cast<char32_t>(word * 32 + bit);
                if (!out.empty() && out.back().second + 1 == cp) out.back().second = cp;
                else out.emplace_back(cp, cp);
            }
        }
    }
    return out;
}

// The faces fontconfig sorts for a pattern, trimmed to those that add characters.
FcFontSet* sorted_faces(const char* pattern_text) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
    if (!pattern) return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    return set;
}

void add_faces(const char* pattern_text, bool colour, std::set<std::pair<std::string, int>>& seen,
               std::vector<FallbackFace>& out) {
    FcFontSet* set = sorted_faces(pattern_text);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* face = set->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* chars = nullptr;
        int index = 0;
        FcBool outline = FcFalse, is_colour = FcFalse;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        if (FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) continue;
        FcPatternGetInteger(face, FC_INDEX, 0, &index);
        FcPatternGetBool(face, FC_OUTLINE, 0, &outline);
        FcPatternGetBool(face, FC_COLOR, 0, &is_colour);
        // Outline faces for text; of the colour faces, the bitmap ones the emoji loader draws.
        if (colour ? !(is_colour && !outline) : (!outline || is_colour)) continue;
        const std::string path(reinterpret_cast<const char*>(file));
        if (!seen.emplace(path, index).second) continue;
        out.push_back(FallbackFace{path, static_cast<std::uint32_t>(index), charset_ranges(chars), colour});
        if (colour) break;  // one emoji face
    }
    FcFontSetDestroy(set);
}

}  // namespace

bool FallbackFace::covers(char32_t cp) const {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                               [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
    return it != ranges.begin() && std::prev(it)->second >= cp;
}

const std::vector<FallbackFace>& system_fallback_faces() {
    static const std::vector<FallbackFace> faces = [] {
        std::vector<FallbackFace> out;
        if (!FcInit()) return out;
        std::set<std::pair<std::string, int>> seen;
        add_faces("emoji:color=true", true, seen, out);
        add_faces("sans-serif", false, seen, out);
        return out;
    }();
    return faces;
}

}  // namespace tavrik
