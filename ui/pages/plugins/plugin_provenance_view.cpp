#include "ui/pages/plugins/plugin_provenance_view.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/markdown/date_time_format.h"
#include "plugin/grants.h"
#include "plugin/keys/signing_key.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/plugins/detail_section.h"
#include "ui/kit/widgets/code_view.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

std::size_t pinned_key_count(const Grants& grants, std::string_view id) {
    const std::optional<Trust> trust = pinned_signers(grants, id);
    return trust ? trust->keys.size() : 0;
}

std::string one_decimal_ms(double ms) { return fmt::format("{:.1f} ms", ms); }

}  // namespace

std::string signers_sentence(const Grants& grants, std::string_view plugin_id) {
    const std::size_t keys = pinned_key_count(grants, plugin_id);
    if (keys > 1) return fmt::format("Its updates can be signed by any of its {} keys", keys);
    return "Its updates have to be signed by this key, or one it hands over to";
}

bool link_button(const KitContext& kit, Icon icon, std::string_view label) {
    const Theme& t = kit.theme;
    GalleyPtr probe = face_text(kit, label, 13.0f, 500.0f, t.text_faint, 300.0f);
    const float w = width_of(probe) + 38.0f;
    const Response r = allocate(w, 30.0f, region_id(label), Sense::clicks());
    report_widget(r, {.role = AccessRole::Link, .label = std::string(label)});
    point_when_hovered(r);
    const Color32 ink = r.hovered ? t.text : t.accent;
    ImDrawList* dl = region_painter();
    const float cy = r.rect.GetCenter().y;
    kit_icon(t, dl, icon, centred({r.rect.Min.x + 15.0f, cy}, 14, 14), ink);
    GalleyPtr text = face_text(kit, label, 13.0f, 500.0f, ink, 300.0f);
    draw_text(dl, text, {r.rect.Min.x + 30.0f, cy - height_of(text) / 2}, ink);
    return r.clicked;
}

ProvenanceOutputs plugin_provenance_view(const KitContext& kit, const ProvenanceInputs& in) {
    const Theme& t = kit.theme;
    const PluginManifest& m = in.manifest;
    ProvenanceOutputs out;
    detail_section(kit, "WHERE IT'S FROM", [&] {
        if (in.plugin.link_target) {
            info_row(kit, builtin_icon_or_none("folder-open"), "Linked from " + in.plugin.link_target->string(), std::nullopt,
                     t.text_muted);
            info_row(kit, builtin_icon_or_none("restore"), "Reloads each time you save one of its files", std::nullopt,
                     t.text_muted);
        } else if (!in.plugin.installed_signer) {
            info_row(kit, builtin_icon_or_none("alert"), "Not signed, so nothing says who made it", std::nullopt, t.text_muted);
        } else {
            info_row(kit, builtin_icon_or_none("rename"), "Signed", key_fingerprint(*in.plugin.installed_signer), t.text_muted);
            info_row(kit, builtin_icon_or_none("info"), signers_sentence(in.grants, m.id), std::nullopt, t.text_muted);
        }
        info_row(kit, builtin_icon_or_none("info"), "Id", m.id, t.text_muted);
        if (!m.license.empty()) info_row(kit, builtin_icon_or_none("file"), "License", m.license, t.text_muted);
    });

    if (in.developer && m.main) {
        detail_section(kit, "ITS SCRIPT'S TIME", [&] {
            const Icon clock = builtin_icon_or_none("clock");
            if (!in.statistics) {
                info_row(kit, clock, "Its script isn't running", std::nullopt, t.text_muted);
                return;
            }
            info_row(kit, clock, timing_summary(in.statistics->summary), std::nullopt, t.text_muted);
            info_row(kit, clock, "Compiling it", one_decimal_ms(in.statistics->compile_ms), t.text_muted);
            for (const ScriptTiming& timing : in.statistics->timings)
                info_row(kit, clock, timing.name,
                         times_summary(RunStats{timing.count, timing.total_ms, timing.longest_ms}), t.text_muted);
        });
    }

    // Copied out under the buffer's lock, drawn after it is released.
    std::vector<LogRecord> lines = in.recent_log_lines.newest_of_plugin(m.id, kPluginLinesShown);
    std::reverse(lines.begin(), lines.end());
    detail_section(kit, "RECENT ACTIVITY", [&] {
        if (lines.empty()) info_row(kit, builtin_icon_or_none("clock"), "Nothing yet", std::nullopt, t.text_muted);
        for (const LogRecord& r : lines) {
            LogLineView view;
            view.time = format_date_time(r.time, "%H:%M:%S");
            view.message = r.message;
            view.fields = r.fields;
            view.detail = fmt::format("{} \u00b7 {}", format_date_time(r.time, "%Y-%m-%d %H:%M:%S"), r.target);
            view.level = std::min<std::uint8_t>(r.level, 3);
            ImGui::PushID(static_cast<int>(r.serial));
            const auto [response, copied] = log_line(kit, view, in.open_item == r.serial);
            ImGui::PopID();
            if (response.clicked && !copied) out.clicked = r.serial;
        }
        if (link_button(kit, builtin_icon_or_none("list"), "Show all in Logs")) out.show_all = true;
    });
    return out;
}

}  // namespace tavrik
