#include "ui/shell/sidebar/vault_row.h"

#include <array>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "shared/utf8.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/sidebar/vault_texts.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

bool letter_or_digit(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
           category == U_OTHER_NUMBER;
}

std::string upper_char(char32_t c) {
    std::array<UChar, 2> in{};
    int32_t in_len = 0;
    U16_APPEND_UNSAFE(in.data(), in_len, static_cast<UChar32>(c));
    std::array<UChar, 16> out{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len =
        u_strToUpper(out.data(), static_cast<int32_t>(out.size()), in.data(), in_len, "", &status);
    std::string text;
    if (U_FAILURE(status)) {
        append_utf8(text, c);
        return text;
    }
    for (int32_t i = 0; i < len;) {
        UChar32 cp = 0;
        U16_NEXT(out.data(), i, len, cp);
        append_utf8(text, static_cast<char32_t>(cp));
    }
    return text;
}

}  // namespace

std::uint32_t vault_tile_hash(std::string_view name) {
    std::uint32_t h = 5381;
    for (unsigned char b : name) h = (h * 33u) ^ b;
    return h;
}

Color32 vault_tile_colour(const Theme& t, std::string_view name) {
    const std::array<Color32, 7> palette = {
        t.callout_note,    t.callout_abstract, t.callout_success, t.callout_question,
        t.callout_warning, t.callout_failure,  t.callout_example};
    return palette[vault_tile_hash(name) % palette.size()];
}

std::string vault_initial(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const char32_t c = next_utf8(name, i);
        if (letter_or_digit(c)) return upper_char(c);
    }
    return "V";
}

Response vault_row(const KitContext& kit, const std::filesystem::path& vault,
                   std::string_view second_line, bool current) {
    const Theme& t = kit.theme;
    const std::string name = vault_label(vault);
    const float width = available_width();
    const Id id = id_with(make_id("vault-row"), lossy_utf8(vault.string()));
    Response r = allocate(width, 46.0f, id, current ? Sense::hover() : Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = name, .selected = current});
    ImDrawList* dl = region_painter();
    if (current)
        fill(dl, r.rect, 9.0f, t.accent_soft);
    else if (r.hovered)
        fill(dl, r.rect, 9.0f, t.hover);
    const Color32 colour = vault_tile_colour(t, name);
    const ImRect tile = centred({r.rect.Min.x + 23.0f, r.rect.GetCenter().y}, 30.0f, 30.0f);
    if (is_remote_vault_path(vault)) {
        icon_tile(kit, dl, tile, builtin_icon("cloud").value_or(Icon{}), colour);
    } else {
        fill(dl, tile, 9.0f, colour.scaled(0.18f));
        outline(dl, tile, 9.0f, 1.0f, colour.scaled(0.45f));
        GalleyPtr initial = face_text(kit, vault_initial(name), 14.0f, 700.0f, colour, 30.0f);
        draw_text(dl, initial,
                  tile.GetCenter() - ImVec2(width_of(initial), height_of(initial)) * 0.5f, colour);
    }
    const float x = tile.Max.x + 11.0f;
    const float wrap = std::max(r.rect.Max.x - x - 12.0f, 40.0f);
    GalleyPtr title = face_text(kit, name, 13.5f, 600.0f, t.heading, wrap);
    GalleyPtr second = face_text(kit, second_line, 11.5f, 450.0f, t.text_faint, wrap);
    const float top = r.rect.GetCenter().y - (height_of(title) + height_of(second) + 2.0f) / 2.0f;
    if (!name.empty()) draw_text(dl, title, {x, top}, t.heading);
    if (!second_line.empty())
        draw_text(dl, second, {x, top + height_of(title) + 2.0f}, t.text_faint);
    if (!current) point_when_hovered(r);
    return r;
}

}  // namespace tavrik
