#pragma once
// A note as one card in lists of notes: icon, title, chips, subtitle and the matching lines,
// each with a coloured bar; the card, each line and each line's action can be clicked.

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct CardChip {
    std::string text = {};
    Color32 color = {};
};

struct CardLine {
    std::vector<TextSpan> spans = {};
    Color32 bar = {};
};

struct NoteCard {
    std::string title = {};
    std::vector<CardChip> chips = {};
    std::vector<CardLine> lines = {};
    std::optional<std::string> subtitle = {};
    std::optional<Color32> icon_tint = {};
    Icon icon = {};
    Icon action_icon = {};
    std::string action_label = {};
    const KitContext& kit;
    Id id = 0;
    std::size_t line_rows = 3;
    std::optional<std::string> tooltip = {};
    bool lines_clickable = false;
    bool current = false;
    std::optional<Color32> title_color = {};     // `heading` when none
    std::optional<Color32> subtitle_color = {};  // `text_faint` when none
};

struct NoteCardResponse {
    std::optional<std::size_t> line = {};
    std::optional<std::size_t> action = {};
    bool clicked = false;
};

NoteCardResponse note_link_row(NoteCard card);

}  // namespace tavrik
