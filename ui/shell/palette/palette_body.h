#pragma once
// Everything under the palette's query field: the mode bar, the section heading, the ten-row
// window with its selection highlight, the rows, and the empty states.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text/galley.h"
#include "ui/shell/palette/palette_state.h"

namespace tavrik {

struct PaletteBodySources {
    std::size_t recent_notes = 0;
    bool search_reading = false;
    bool search_available = true;
    std::string_view search_failure;
};

inline constexpr std::string_view kSearchRanOutOfMemory = "There wasn't enough memory to search inside every note.";
inline constexpr std::string_view kSearchHadNoThread = "No thread could be started to read them.";
inline constexpr std::string_view kSearchFolderGone = "The vault's folder is gone: they can be searched again once it is back.";

Color32 palette_mode_colour(const Theme& theme, PaletteMode mode);
Icon palette_mode_icon(PaletteMode mode);
std::string_view palette_mode_label(PaletteMode mode);
// The empty state's title and sentence for the mode (or the open picker).
std::pair<std::string_view, std::string_view> palette_empty_texts(PaletteMode mode, bool picker,
                                                                  std::string_view rest,
                                                                  bool search_reading,
                                                                  std::string_view search_failure = {});
// Icon of a command row by its section word.
Icon command_section_icon(std::string_view section);
// The mode bar buttons' widths from their measured label and hint widths.
float palette_mode_button_width(PaletteMode mode, float label_width, float hint_width);

// One mode tab laid out: its label (12.5 pt, weight 600 for the current mode, 500 for the
// others, in the current text colour), its mode and its width.
struct ModeTab {
    GalleyPtr label;
    PaletteMode mode = PaletteMode::Notes;
    float width = 0.0f;
};
// The tabs of Notes, Text, Tags and Commands in that order; the modes other than Notes also
// measure their prefix character (11.5 pt, weight 560, `text_muted`).
std::vector<ModeTab> mode_tab_layout(const KitContext& kit, PaletteMode current);

std::optional<PaletteChoice> palette_body(const KitContext& kit, float width, PaletteState& state,
                                          Color32 mode_colour, PaletteMode mode,
                                          std::span<const PaletteItem> rows,
                                          const PaletteBodySources& sources, float query_height);

}  // namespace tavrik
