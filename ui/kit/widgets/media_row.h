#pragma once
// Controls drawn on and around embedded files: the framed row of a file played outside, the
// bar of a PDF page embed, the corner button of a hovered embed and a table's drag grip.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct PointerAt {
    bool present = false;
    ImVec2 pos = {};
    bool inside(const ImRect& r) const {
        return present && pos.x >= r.Min.x && pos.x <= r.Max.x && pos.y >= r.Min.y && pos.y <= r.Max.y;
    }
};

struct PdfPageBarView {
    bool show_pager = false;
    std::uint64_t page_count = 0;
    ImRect bar = {};
    std::uint64_t page = 0;
};

struct RowButton {
    Icon icon = {};
    std::string label = {};
};

bool action_row(const KitContext& kit, const ImRect& rect, Id id, Icon icon, std::string_view title,
                std::string_view subline, const std::optional<RowButton>& button);
void pdf_page_bar(const PdfPageBarView& view, ImDrawList* painter, const KitContext& kit, PointerAt pointer);
int pdf_page_bar_hit(const PdfPageBarView& view, ImVec2 point);
void embed_corner_button(const ImRect& rect, ImDrawList* painter, const Theme& theme, PointerAt pointer);
void table_grip(ImDrawList* painter, const Theme& theme, const ImRect& rect, bool hovered, bool column);

}  // namespace tavrik
