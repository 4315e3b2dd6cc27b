#include "ui/pages/settings_pages/licences.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

#include "shared/ascii_upper.h"
#include "ui/kit/text_pieces/list_matchers.h"

namespace tavrik {

std::vector<ComponentLicenceFile> licence_sections(const OpenSourceComponent& component,
                                                   std::string_view display_licence) {
    std::vector<std::string> ids;
    for (std::string_view id : licence_ids(display_licence)) ids.push_back(ascii_uppercase(id));
    const std::vector<std::string_view> words(ids.begin(), ids.end());
    std::vector<ComponentLicenceFile> matching;
    for (const ComponentLicenceFile& file : component.licence_files) {
        if (is_licence_file(file.file_name, words)) matching.push_back(file);
    }
    if (matching.empty()) matching.assign(component.licence_files.begin(), component.licence_files.end());
    return matching;
}

namespace {

struct CreditedWork {
    std::string_view name;
    std::string_view url;
    std::string_view holder;
    std::uint8_t notice = 0;
};

// In the order of the notice numbers: the eight palettes, then the math font.
constexpr CreditedWork kThemeWorks[] = {
    {"Nord", "https://www.nordtheme.com", "Sven Greb and contributors", 0},
    {"Dracula", "https://draculatheme.com", "Zeno Rocha and contributors", 1},
    {"Catppuccin", "https://catppuccin.com", "Catppuccin contributors", 2},
    {"Gruvbox", "https://github.com/morhetz/gruvbox", "Pavel Pertsev", 3},
    {"Tokyo Night", "https://github.com/enkia/tokyo-night-vscode-theme", "enkia", 4},
    {"Solarized", "https://ethanschoonover.com/solarized/", "Ethan Schoonover", 5},
    {"Ros\u00e9 Pine", "https://rosepinetheme.com", "the Ros\u00e9 Pine contributors", 6},
    {"Everforest", "https://github.com/sainnhe/everforest", "Sainnhe Park", 7},
    {"TeX Gyre math fonts", "", "GUST e-foundry", 8},
};

struct CreditedTable {
    std::vector<std::pair<std::string, std::string>> notices;
    std::vector<ComponentLicenceFile> files;
    std::vector<OpenSourceComponent> components;
};

const CreditedTable& credited_table() {
    static const CreditedTable table = [] {
        CreditedTable t;
        std::vector<LicenceNoticeEntry> entries;
        for (const CreditedWork& w : kThemeWorks) entries.push_back({w.name, w.notice});
        t.notices = theme_licence_texts(entries);
        for (const auto& [name, text] : t.notices) t.files.push_back({"LICENSE", text});
        const std::span<const OpenSourceComponent> linked = open_source_components();
        t.components.assign(linked.begin(), linked.end());
        for (std::size_t i = 0; i < std::size(kThemeWorks); ++i) {
            const CreditedWork& w = kThemeWorks[i];
            const bool font = w.notice == 8;
            OpenSourceComponent c;
            c.name = w.name;
            c.licence = font ? "LPPL-1.3c" : "MIT";
            c.url = w.url;
            c.description = font ? "Sets the formulas." : "The colours of built-in themes.";
            c.holder = w.holder;
            c.licence_files = std::span(&t.files[i], 1);
            c.kind = font ? ComponentKind::Font : ComponentKind::ThemePalette;
            t.components.push_back(c);
        }
        return t;
    }();
    return table;
}

}  // namespace

std::span<const OpenSourceComponent> credited_components() { return credited_table().components; }

const std::vector<std::string>& display_licences() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        for (const OpenSourceComponent& c : credited_components()) out.push_back(licence_display(c.licence));
        return out;
    }();
    return labels;
}

std::vector<std::pair<std::string, std::size_t>> licence_tally(std::span<const OpenSourceComponent> components) {
    std::map<std::string, std::size_t> counts;
    for (const OpenSourceComponent& c : components) ++counts[licence_display(c.licence)];
    std::vector<std::pair<std::string, std::size_t>> out(counts.begin(), counts.end());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

}  // namespace tavrik
