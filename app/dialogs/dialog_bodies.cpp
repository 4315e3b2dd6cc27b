#include "app/dialogs/dialog_bodies.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/properties.h"
#include "ui/gui/gui_context.h"
#include "ui/paint/icon_names.h"
#include "ui/widgets/charts.h"
#include "ui/widgets/kit_support.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/setting_rows.h"
#include "ui/widgets/text_input.h"

namespace tavrik {
namespace {

Id shown_marker(Id dialog) { return id_with(dialog, "shown"); }

void gap(float height) { allocate_rect(available_width(), height); }

// A secret field 30 high without icon or clear button; the first one of a body asks for the
// keyboard focus once.
void passphrase_field(const KitContext& kit, Id id, SecretText& text, std::string_view placeholder, bool first,
                      Id dialog) {
    if (first && dialog_shown_before(dialog)) {
        gui().memory().insert(shown_marker(dialog), true);
        gui().request_focus(id);
    }
    text_input(TextInputParams{.kit = kit,
                               .id = id,
                               .buffer = text.edit(),
                               .placeholder = placeholder,
                               .height = 30.0f,
                               .clear = false,
                               .secret = true,
                               .show_hide = true});
}

bool keep_on_this_computer_checkbox(const KitContext& kit, Id id, bool& keep) {
    gap(10.0f);
    const bool before = keep;
    const ImRect row = allocate_rect(available_width(), 24.0f);
    GalleyPtr label = face_text(kit, "Open without asking on this computer", 12.5f, 450.0f, kit.theme.text_muted,
                                row.GetWidth() - 48.0f);
    draw_text(region_painter(), label, {row.Min.x, row.GetCenter().y - height_of(label) / 2}, kit.theme.text_muted);
    toggle_switch(kit, ImRect(row.Max.x - 36.0f, row.Min.y + 2.0f, row.Max.x, row.Max.y - 2.0f), id, keep);
    return keep != before;
}

}  // namespace

bool dialog_shown_before(Id dialog) { return gui().memory().get<bool>(shown_marker(dialog)) == nullptr; }

void forget_dialog_focus(Id dialog) { gui().memory().remove<bool>(shown_marker(dialog)); }

Id unlock_dialog_id(const dialog_kind::Unlock& d) { return id_with(make_id("unlock"), d.vault.generic_string()); }
Id new_vault_dialog_id(const dialog_kind::NewEncryptedVault& d) {
    return id_with(make_id("new-vault"), d.vault.generic_string());
}
Id change_passphrase_dialog_id() { return make_id("change-passphrase"); }

std::optional<std::string> new_vault_hint(const dialog_kind::NewEncryptedVault& d) {
    if (d.again.empty() || d.again.view() == d.passphrase.view()) return std::nullopt;
    return "Not the same yet";
}

std::optional<std::string> change_passphrase_hint(const dialog_kind::ChangePassphrase& d) {
    if (d.again.empty()) return std::nullopt;
    return d.again.view() == d.passphrase.view() ? "Both the same." : "Not the same yet.";
}

bool unlock_body(const KitContext& kit, dialog_kind::Unlock& d) {
    const Id dialog = unlock_dialog_id(d);
    passphrase_field(kit, dialog, d.passphrase, "Passphrase", true, dialog);
    return keep_on_this_computer_checkbox(kit, make_id("unlock-keep"), d.keep);
}

bool new_vault_passphrase_body(const KitContext& kit, dialog_kind::NewEncryptedVault& d) {
    const Id dialog = new_vault_dialog_id(d);
    passphrase_field(kit, dialog, d.passphrase, "Passphrase", true, dialog);
    gap(8.0f);
    passphrase_field(kit, id_with(dialog, "again"), d.again, "The same again", false, dialog);
    gap(6.0f);
    if (std::optional<std::string> hint = new_vault_hint(d)) {
        const float w = available_width();
        GalleyPtr g = face_text(kit, *hint, 12.0f, 450.0f, kit.theme.warning, w);
        const ImRect at = allocate_rect(w, height_of(g) + 4.0f);
        draw_text(region_painter(), g, at.Min, kit.theme.warning);
    }
    return keep_on_this_computer_checkbox(kit, make_id("nv-keep"), d.keep);
}

void change_passphrase_body(const KitContext& kit, dialog_kind::ChangePassphrase& d) {
    const Id dialog = change_passphrase_dialog_id();
    passphrase_field(kit, dialog, d.passphrase, "New passphrase", true, dialog);
    gap(8.0f);
    passphrase_field(kit, id_with(dialog, "again"), d.again, "The same again", false, dialog);
    if (std::optional<std::string> hint = change_passphrase_hint(d)) {
        gap(6.0f);
        const bool same = *hint == "Both the same.";
        hint_text(kit, *hint, same ? kit.theme.callout_success : kit.theme.warning,
                  same ? Icon{} : builtin_icon("alert").value_or(Icon{}));
    }
}

float unlocking_fraction(double t) { return static_cast<float>(0.5 - 0.5 * std::cos(1.6 * t)); }

void unlocking_body(const KitContext& kit, double t) { progress_bar(kit, unlocking_fraction(t), kit.theme.accent); }

std::string split_front_matter(std::string_view text, const std::vector<std::string>& names) {
    if (names.empty()) return std::string(text);
    FrontMatter fm = parse_properties(text);
    if (fm.span.end == 0 || fm.unclosed) return std::string(text);
    std::vector<Property> kept;
    for (Property& p : fm.properties) {
        if (std::find(names.begin(), names.end(), p.key) == names.end()) kept.push_back(std::move(p));
    }
    if (kept.size() == fm.properties.size()) return std::string(text);
    return format_properties(kept) + std::string(text.substr(fm.span.end));
}

std::optional<std::string> read_version_body(VersionsView& view, const HistoryStore& store, std::size_t position,
                                             const std::vector<std::string>& leave_out) {
    if (auto cached = view.cache.find(position); cached != view.cache.end()) return cached->second;
    std::optional<std::string> out;
    if (position < view.versions.size()) {
        TextCache texts;
        if (std::optional<std::string> text = store.read_version_text(view.versions[position], texts))
            out = split_front_matter(*text, leave_out);
    }
    view.cache.emplace(position, out);
    return out;
}

}  // namespace tavrik
