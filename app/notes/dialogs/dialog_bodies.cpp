#include "app/notes/dialogs/dialog_bodies.h"

#include <algorithm>
#include <cmath>

#include "app/process/area_state/first_shown.h"
#include "core/history/line_diff.h"
#include "core/markdown/properties.h"
#include "core/vault/note_path.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

void gap(float height) { allocate_rect(available_width(), height); }

// A secret field 30 high without icon or clear button; the first one of a body asks for the
// keyboard focus once.
void passphrase_field(const KitContext& kit, Id id, SecretText& text, std::string_view placeholder, bool first,
                      Id dialog) {
    if (first && dialog_shown_before(dialog)) {
        mark_shown(gui(), dialog);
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

bool dialog_shown_before(Id dialog) { return secret_shown(gui(), dialog); }

Id template_ask_dialog_id() { return make_id("template-ask"); }

void template_ask_body(const KitContext& kit, dialog_kind::TemplateAsk& d) {
    const Id dialog = template_ask_dialog_id();
    d.answers.resize(d.questions.size());
    for (std::size_t i = 0; i < d.questions.size(); ++i) {
        const TemplateQuestion& q = d.questions[i];
        std::string& answer = d.answers[i];
        const Id field = id_with(dialog, i);
        if (i > 0) gap(8.0f);
        const std::string& label = q.kind == TemplateQuestion::Kind::Prompt ? q.prompt : q.placeholder;
        if (!label.empty()) {
            GalleyPtr text = face_text(kit, label, 12.5f, 500.0f, kit.theme.text_muted, available_width());
            const ImRect row = allocate_rect(available_width(), height_of(text) + 4.0f);
            draw_text(region_painter(), text, row.Min, kit.theme.text_muted);
        }
        if (q.kind == TemplateQuestion::Kind::Prompt) {
            if (i == 0 && dialog_shown_before(dialog)) {
                mark_shown(gui(), dialog);
                gui().request_focus(field);
            }
            text_input(TextInputParams{.kit = kit, .id = field, .buffer = answer, .placeholder = q.default_text});
            continue;
        }
        // A choice list: the labels shown, the value of the one picked kept as the answer.
        const auto at = std::find(q.values.begin(), q.values.end(), answer);
        const std::size_t selected = static_cast<std::size_t>(at - q.values.begin());
        const ImRect row = allocate_rect(available_width(), 30.0f);
        if (std::optional<std::size_t> picked = dropdown(kit, row, field, q.labels, selected);
            picked && *picked < q.values.size())
            answer = q.values[*picked];
    }
}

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
