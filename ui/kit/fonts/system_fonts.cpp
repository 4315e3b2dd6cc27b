#include "ui/kit/fonts/system_fonts.h"

#include <cstdlib>
#include <mutex>

#include <fontconfig/fontconfig.h>

namespace tavrik {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool has_family(const SystemFace& face, std::string_view family) {
    for (const std::string& name : face.families)
        if (same_name(name, family)) return true;
    return false;
}

// One pattern of fontconfig as a face; none without a file.
std::optional<SystemFace> face_of(FcPattern* p) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    SystemFace face;
    face.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) face.index = static_cast<std::uint32_t>(index) & 0xFFFFu;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        face.families.emplace_back(reinterpret_cast<const char*>(family));
    double weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(p, FC_WEIGHT, 0, &weight) != FcResultMatch) {
        int w = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(p, FC_WEIGHT, 0, &w) == FcResultMatch) weight = w;
    }
    face.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    face.italic = slant != FC_SLANT_ROMAN;
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    face.monospaced = spacing == FC_MONO;
    return face;
}

class FontconfigFonts final : public SystemFonts {
public:
    ~FontconfigFonts() override {
        if (config_) FcConfigDestroy(config_);
    }

    std::optional<SystemFace> match(std::string_view family, int weight, bool italic) const override {
        if (family.empty()) return std::nullopt;
        std::lock_guard lock(mutex_);
        if (!loaded()) return std::nullopt;
        const std::string name(family);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        std::optional<SystemFace> face;
        if (found) {
            face = face_of(found);
            FcPatternDestroy(found);
        }
        // fontconfig always offers something; only a face of the asked family counts.
        if (face && !has_family(*face, family)) face.reset();
        return face;
    }

    std::vector<SystemFace> faces() const override {
        std::vector<SystemFace> out;
        std::lock_guard lock(mutex_);
        if (!loaded()) return out;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(config_, pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i)
                if (auto face = face_of(set->fonts[i])) out.push_back(std::move(*face));
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return out;
    }

private:
    // Fontconfig reads its configuration and caches only when first asked (tens of
    // milliseconds): a start whose fonts the font cache names never asks. Under mutex_.
    bool loaded() const {
        if (!tried_) {
            tried_ = true;
            config_ = FcInitLoadConfigAndFonts();
        }
        return config_ != nullptr;
    }

    mutable FcConfig* config_ = nullptr;
    mutable bool tried_ = false;
    mutable std::mutex mutex_;
};

}  // namespace

std::shared_ptr<const SystemFonts> system_font_database() {
    static const std::shared_ptr<const SystemFonts> fonts = std::make_shared<FontconfigFonts>();
    return fonts;
}

}  // namespace tavrik
