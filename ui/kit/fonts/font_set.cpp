#include "ui/kit/fonts/font_set.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <pthread.h>

#include "shared/fault_seam.h"
#include "shared/text_case.h"
#include "ui/kit/fonts/font_cache.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view family_italic = "italic";
constexpr std::string_view family_bold = "bold";
constexpr std::string_view family_bold_italic = "bold-italic";

std::optional<FontData> face_data(const SystemFonts& system, const std::string& family, int weight, bool italic) {
    std::optional<SystemFace> face = system.match(family, weight, italic);
    // A face counts only in its own slot: regular and italic below 600, bold ones from 600.
    if (!face || face->italic != italic || (face->weight >= 600) != (weight >= 600)) return std::nullopt;
    std::optional<FontBytes> bytes = map_font_file(face->path);
    if (!bytes) return std::nullopt;
    return FontData{std::move(*bytes), face->index};
}

// The first family of the list whose regular face reads, with that face.
std::optional<std::pair<std::string, FontData>> first_family(const SystemFonts& system,
                                                             const std::vector<std::string>& families) {
    for (const std::string& family : families)
        if (auto regular = face_data(system, family, 400, false)) return std::pair{family, std::move(*regular)};
    return std::nullopt;
}

// Puts `data` in front of the family's faces.
void push_family_front(FontRegistry& registry, std::string_view family, FontData data) {
    std::vector<FontData> rest = registry.family_faces(family);
    // A face FreeType cannot read leaves the family as it was.
    (void)registry.set_family(std::string(family), std::move(data), std::move(rest));
}

// A named family of its own face, falling back to the proportional family's faces.
std::string register_face_family(FontRegistry& registry, std::string_view name, FontData data) {
    (void)registry.set_family(std::string(name), std::move(data), registry.family_faces(family_proportional));
    return std::string(name);
}

FontData maybe_strip(const FontData& data, bool strip) { return strip ? strip_code_ligatures(data) : data; }

std::uint16_t u16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
std::uint32_t u32(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(u16(b, at)) << 16) | u16(b, at + 2);
}

}  // namespace

FontData strip_code_ligatures(const FontData& data) {
    if (!data.file.bytes) return data;
    const std::string& b = *data.file.bytes;
    const auto fits = [&](std::size_t at, std::size_t n) { return at <= b.size() && n <= b.size() - at; };
    std::size_t directory = 0;
    if (fits(0, 4) && b.compare(0, 4, "ttcf") == 0) {
        const std::size_t slot = 12 + 4 * static_cast<std::size_t>(data.index);
        if (!fits(slot, 4)) return data;
        directory = u32(b, slot);
    }
    if (!fits(directory + 4, 2)) return data;
    const std::uint16_t tables = u16(b, directory + 4);
    std::optional<std::size_t> gsub;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = directory + 12 + 16 * i;
        if (!fits(record, 16)) return data;
        if (b.compare(record, 4, "GSUB") == 0) {
            gsub = u32(b, record + 8);
            break;
        }
    }
    if (!gsub || !fits(*gsub + 6, 2)) return data;
    const std::size_t list = *gsub + u16(b, *gsub + 6);
    if (!fits(list, 2)) return data;
    const std::uint16_t features = u16(b, list);
    std::string copy;
    for (std::size_t i = 0; i < features; ++i) {
        const std::size_t tag = list + 2 + 6 * i;
        if (!fits(tag, 6)) return data;
        const std::string_view name(b.data() + tag, 4);
        if (name == "calt" || name == "clig" || name == "liga") {
            if (copy.empty()) copy = b;
            copy[tag + 3] = '_';
        }
    }
    if (copy.empty()) return data;
    return FontData{FontBytes{std::make_shared<const std::string>(std::move(copy)), data.file.path}, data.index};
}

std::pair<bool, bool> variable_axes(const FontData& data) {
    const FontAxes axes = font_axes(data);
    return {axes.wght, axes.opsz};
}

bool looks_like_font_path(std::string_view name) {
    const fs::path path{std::string(name)};
    if (path.is_absolute()) return true;
    const std::string ext = path.filename().extension().string();
    if (ext.size() != 4) return false;
    const std::string lower = lower_text(ext);
    return lower == ".ttf" || lower == ".otf" || lower == ".ttc" || lower == ".otc";
}

std::optional<FaceSet> resolve_font_family(const SystemFonts& system, std::string_view name) {
    if (looks_like_font_path(name)) {
        std::optional<FontBytes> bytes = map_font_file(fs::path(std::string(name)));
        if (!bytes) return std::nullopt;
        return FaceSet{FontData{std::move(*bytes), 0}, {}, {}, {}};
    }
    const auto regular_file = [](const std::string& path) {
        std::error_code ec;
        return fs::is_regular_file(path, ec);
    };
    if (std::optional<FontSlots> cached = cached_font_family(name)) {
        if (!(*cached)[0] || !regular_file((*cached)[0]->path)) return std::nullopt;
        std::optional<FontBytes> regular = map_font_file((*cached)[0]->path);
        if (!regular) return std::nullopt;
        FaceSet set{FontData{std::move(*regular), (*cached)[0]->index}, {}, {}, {}};
        std::optional<FontData>* others[] = {&set.italic, &set.bold, &set.bold_italic};
        for (std::size_t slot = 1; slot < 4; ++slot) {
            const std::optional<FontFileEntry>& entry = (*cached)[slot];
            if (!entry || !regular_file(entry->path)) continue;
            if (std::optional<FontBytes> bytes = map_font_file(entry->path)) *others[slot - 1] = FontData{std::move(*bytes), entry->index};
        }
        return set;
    }
    const std::string family(name);
    struct Want {
        int weight;
        bool italic;
    };
    const Want wants[] = {{400, false}, {400, true}, {700, false}, {700, true}};
    FontSlots slots;
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<SystemFace> face = system.match(family, wants[i].weight, wants[i].italic);
        if (face && face->italic == wants[i].italic && (face->weight >= 600) == (wants[i].weight >= 600))
            slots[i] = FontFileEntry{face->path, face->index};
    }
    if (!slots[0]) return std::nullopt;
    std::optional<FontBytes> regular = map_font_file(slots[0]->path);
    if (!regular) return std::nullopt;
    FaceSet set{FontData{std::move(*regular), slots[0]->index}, {}, {}, {}};
    std::optional<FontData>* others[] = {&set.italic, &set.bold, &set.bold_italic};
    for (std::size_t slot = 1; slot < 4; ++slot)
        if (slots[slot])
            if (std::optional<FontBytes> bytes = map_font_file(slots[slot]->path)) *others[slot - 1] = FontData{std::move(*bytes), slots[slot]->index};
    remember_font_family(name, slots);
    return set;
}

FontSet build_fonts(FontRegistry& registry, const SystemFonts& system, bool system_fonts, const FontChoice& choice,
                    const SystemFontRoles& roles) {
    registry.reset_families();
    FontSet out;
    if (!system_fonts) return out;

    if (auto body = first_family(system, roles.body)) {
        const auto [family, regular] = *body;
        std::tie(out.variable_weight, out.optical_size) = variable_axes(regular);
        push_family_front(registry, family_proportional, regular);
        if (auto italic = face_data(system, family, 400, true)) out.italic = register_face_family(registry, family_italic, *italic);
        if (!out.variable_weight) {
            if (auto bold = face_data(system, family, 700, false)) out.bold = register_face_family(registry, family_bold, *bold);
            if (auto bold_italic = face_data(system, family, 700, true))
                out.bold_italic = register_face_family(registry, family_bold_italic, *bold_italic);
        }
    }
    if (auto mono = first_family(system, roles.mono))
        push_family_front(registry, family_monospace, maybe_strip(mono->second, choice.strip_ligatures));
    if (!choice.code_font.empty())
        if (auto code = resolve_font_family(system, choice.code_font))
            push_family_front(registry, family_monospace, maybe_strip(code->regular, choice.strip_ligatures));
    if (!choice.text_font.empty()) {
        if (auto text = resolve_font_family(system, choice.text_font)) {
            auto note = std::make_shared<FontSet>();
            note->regular = register_face_family(registry, "note", text->regular);
            std::tie(note->variable_weight, note->optical_size) = variable_axes(text->regular);
            if (text->italic) note->italic = register_face_family(registry, "note-italic", *text->italic);
            if (!note->variable_weight) {
                if (text->bold) note->bold = register_face_family(registry, "note-bold", *text->bold);
                if (text->bold_italic) note->bold_italic = register_face_family(registry, "note-bold-italic", *text->bold_italic);
            }
            out.note = std::move(note);
        }
    }
    return out;
}

FamilyChoice pick_font_family(const FontSet& fonts, bool italic, float weight) {
    const bool bold = weight >= 600.0f && !fonts.variable_weight;  // not-a-number is not bold
    if (bold) {
        if (italic) {
            if (fonts.bold_italic) return {*fonts.bold_italic, false};
            if (fonts.bold) return {*fonts.bold, true};
            if (fonts.italic) return {*fonts.italic, false};
            return {fonts.regular, true};
        }
        return {fonts.bold.value_or(fonts.regular), false};
    }
    if (italic) {
        if (fonts.italic) return {*fonts.italic, false};
        return {fonts.regular, true};
    }
    return {fonts.regular, false};
}

FontFace font_face_of(const FontSet& fonts) {
    return FontFace{fonts.regular, fonts.italic, fonts.bold, fonts.bold_italic, fonts.variable_weight, fonts.optical_size};
}

std::pair<std::vector<FontBytes>, std::optional<FontBytes>> system_font_files(const SystemFonts& system,
                                                                              const FontChoice& choice,
                                                                              const SystemFontRoles& roles) {
    std::pair<std::vector<FontBytes>, std::optional<FontBytes>> out;
    std::optional<FaceSet> text;
    if (!choice.text_font.empty()) text = resolve_font_family(system, choice.text_font);
    if (text) {
        out.first.push_back(text->regular.file);
        for (const auto* face : {&text->italic, &text->bold, &text->bold_italic})
            if (*face) out.first.push_back((*face)->file);
    } else if (auto body = first_family(system, roles.body)) {
        out.first.push_back(body->second.file);
        const struct {
            int weight;
            bool italic;
        } others[] = {{400, true}, {700, false}, {700, true}};
        for (const auto& o : others)
            if (auto face = face_data(system, body->first, o.weight, o.italic)) out.first.push_back(face->file);
    }
    std::optional<FaceSet> code;
    if (!choice.code_font.empty()) code = resolve_font_family(system, choice.code_font);
    if (code) out.second = code->regular.file;
    else if (auto mono = first_family(system, roles.mono)) out.second = mono->second.file;
    return out;
}

std::optional<std::string> body_font_path(const SystemFonts& system, const SystemFontRoles& roles) {
    for (const std::string& family : roles.body) {
        std::optional<SystemFace> face = system.match(family, 400, false);
        if (!face || face->italic || face->weight >= 600) continue;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(face->path, ec);
        if (!ec && fs::is_regular_file(status)) return face->path;
    }
    return std::nullopt;
}

std::vector<FontFamilyEntry> build_font_family_list(const SystemFonts& system) {
    std::map<std::string, bool> families;
    for (const SystemFace& face : system.faces()) {
        if (face.families.empty() || face.families[0].empty() || face.families[0].starts_with('.')) continue;
        families[face.families[0]] = families[face.families[0]] || face.monospaced;
    }
    std::vector<std::pair<std::string, FontFamilyEntry>> keyed;
    keyed.reserve(families.size());
    for (const auto& [name, mono] : families) keyed.emplace_back(lower_text(name), FontFamilyEntry{name, mono});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FontFamilyEntry> out;
    out.reserve(keyed.size());
    for (auto& [key, entry] : keyed) out.push_back(std::move(entry));
    return out;
}

namespace {

struct FamilyList {
    std::once_flag started;
    std::once_flag built;
    std::mutex mutex;
    std::vector<FontFamilyEntry> entries;
    std::atomic<bool> ready{false};
};

FamilyList& family_list() {
    static auto* list = new FamilyList;  // lives until the process ends
    return *list;
}

void font_loader_thread(const std::shared_ptr<const SystemFonts>& system, const std::function<void()>& repaint) {
    FamilyList& list = family_list();
    pthread_setname_np(pthread_self(), "tavrik fonts");
    try {
        std::call_once(list.built, [&] {
            fault_point(FaultSite::font_listing);
            std::vector<FontFamilyEntry> entries = build_font_family_list(*system);
            std::lock_guard lock(list.mutex);
            list.entries = std::move(entries);
        });
    } catch (const std::bad_alloc&) {
        // No list: the choices offer the embedded face alone.
    }
    list.ready.store(true, std::memory_order_release);
    if (repaint) repaint();
}

}  // namespace

void start_font_loader(std::shared_ptr<const SystemFonts> system, std::function<void()> repaint) {
    std::call_once(family_list().started, [&] {
        try {
            fault_point(FaultSite::font_loader);
            std::thread([system = std::move(system), repaint = std::move(repaint)] {
                font_loader_thread(system, repaint);
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the choices offer the embedded face alone, and text keeps it.
            family_list().ready.store(true, std::memory_order_release);
        } catch (const std::bad_alloc&) {
            family_list().ready.store(true, std::memory_order_release);
        }
    });
}

bool font_list_ready() { return family_list().ready.load(std::memory_order_acquire); }

std::vector<FontFamilyEntry> font_family_list() {
    FamilyList& list = family_list();
    if (!font_list_ready()) return {};
    std::lock_guard lock(list.mutex);
    return list.entries;
}

}  // namespace tavrik
