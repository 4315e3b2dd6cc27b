#pragma once
// The Open source page: a card naming the program, a heading counting the components and their
// licences, a bar and a legend of the licences (the legend filters), a filter field, and one
// row per component that opens to its details and licence texts.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/pages/settings_pages/licences.h"
#include "ui/kit/text/galley.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

// "8 THEME PALETTES AND 1 FONT": the kinds that have components, in the order library,
// theme palette, font.
std::string kinds_phrase(std::size_t libraries, std::size_t palettes, std::size_t fonts);

struct LegendEntry {
    std::string licence;  // or "Other"
    std::size_t count = 0;
};
// The licences shown by name for chip widths (tally order) and the available width: every
// licence at a place below N and every copyleft one, N the last of 6 to 10 that fits (5 when
// 6 does not).
std::vector<std::string> fit_legend(const std::vector<std::pair<std::string, std::size_t>>& tally,
                                    const std::vector<float>& chip_widths, float other_width, float available);
std::vector<LegendEntry> legend_entries(const std::vector<std::pair<std::string, std::size_t>>& tally,
                                        const std::vector<std::string>& named);

// One legend entry laid out: the licence name (12.5 pt, weight 520, wrapped at 280) in the
// colour given and its count (11.5 pt, weight 500, wrapped at 60) in `text_faint`.
struct LegendLayout {
    GalleyPtr name;
    GalleyPtr count;
};
LegendLayout legend_entry_layout(const KitContext& kit, std::string_view name, std::size_t count, Color32 name_colour);
// The width an entry takes in the legend: name + 42 + count, measured one-line.
float legend_entry_width(const KitContext& kit, std::string_view name, std::size_t count);

// Whether a component's row shows for the selected legend entry and the filter.
bool component_shows(const OpenSourceComponent& component, std::string_view display_licence,
                     const std::optional<std::string>& selected, const std::vector<std::string>& named,
                     std::string_view filter);

class OpenSourcePage final : public SettingsPage {
public:
    explicit OpenSourcePage(std::span<const OpenSourceComponent> components);
    std::string id() const override { return "open-source"; }
    std::string title() const override { return "Open source"; }
    Icon icon() const override;
    bool pinned() const override { return true; }
    void ui(PageContext& context) override;

    bool open = false;
    std::size_t open_index = 0;
    std::string filter;
    std::optional<std::string> selected_licence;

private:
    std::span<const OpenSourceComponent> components_;
    std::vector<std::string> labels_;
    // Components per display licence, worked out once.
    std::vector<std::pair<std::string, std::size_t>> tally_;
    float legend_width_ = -1.0f;
    float legend_sample_ = -1.0f;
    std::vector<std::string> legend_named_;
};

}  // namespace tavrik
