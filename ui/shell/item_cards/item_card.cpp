#include "ui/shell/item_cards/item_card.h"

#include <algorithm>
#include <atomic>

#include "core/board/board.h"
#include "core/dates/dates.h"
#include "core/excalidraw/drawing_library.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "plugin/manifest/file_kind.h"
#include "shared/number.h"
#include "ui/views/cards/card_facts_cache.h"
#include "ui/views/cards/card_texts.h"
#include "ui/views/cards/file_kind_label.h"
#include "ui/shell/chrome/surface.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/views/images/image_store.h"
#include "ui/shell/sidebar/tree_icons.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {

namespace {

void thin_gap(float h) { allocate_rect(1.0f, h); }

Icon icon_from_value(const std::optional<std::string>& value, std::string_view fallback) {
    if (value) {
        if (auto icon = parse_icon_value(*value)) return *icon;
    }
    return builtin_icon_or_none(fallback);
}

std::string subtitle_of(const VaultTreeNode& item, const SidebarContext& ctx) {
    std::string text = item.path.generic_string();
    if (ctx.vault_root) {
        if (auto rel = vault::strip_root(item.path, *ctx.vault_root)) text = rel->generic_string();
    }
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::optional<std::filesystem::path> hidden_by(const VaultTreeNode& item, const SidebarContext& ctx) {
    if (ctx.hidden.empty()) return std::nullopt;
    for (std::filesystem::path p = item.path; !p.empty(); p = p.parent_path()) {
        if (ctx.hidden.count(p.native())) return p;
        if (p == p.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace

ImVec2 picture_preview_size(float width, std::uint32_t pw, std::uint32_t ph) {
    if (pw == 0 || ph == 0) return {width, 0.0f};
    const float height = std::min(width * static_cast<float>(ph) / static_cast<float>(pw), 170.0f);
    const float shown = std::min(width, height * static_cast<float>(pw) / static_cast<float>(ph));
    return {shown, height};
}

void note_dates_line(const KitContext& kit, const CardFacts& facts) {
    const std::uint64_t now = unix_now();
    std::optional<std::string> updated_text = facts.note ? facts.note->updated_property : std::nullopt;
    std::optional<std::string> created_text = facts.note ? facts.note->created_property : std::nullopt;
    std::optional<std::int64_t> created_time = facts.note ? facts.note->created : std::nullopt;
    if (auto v = date_line_value(updated_text, facts.modified, now)) fact_row(kit, builtin_icon_or_none("clock"), "Updated", *v);
    if (auto v = date_line_value(created_text, created_time, now)) fact_row(kit, builtin_icon_or_none("calendar"), "Created", *v);
}

void folder_card(const ItemCardInputs& in, const CardFacts& facts, const SidebarContext& ctx, std::string_view subtitle) {
    const KitContext kit = ctx.kit();
    const VaultTreeNode* folder_note = folder_note_of(in.item);
    std::optional<std::string> title, icon;
    if (folder_note && ctx.index) {
        title = note_title(*ctx.index, folder_note->path);
        icon = note_icon(*ctx.index, folder_note->path);
    }
    icon_summary(kit, icon_from_value(icon, "folder-open"), in.icon_color, title.value_or(in.item.name), subtitle);
    if (facts.description) {
        thin_gap(4.0f);
        hint_text(kit, *facts.description, kit.theme.text_faint, Icon{});
    }
    if (!facts.folder) return;
    const FolderSummary& s = *facts.folder;
    thin_gap(6.0f);
    const StatTile tiles[] = {{group_digits(s.notes), std::string(count_word(s.notes, "note", "notes"))},
                              {group_digits(s.folders), std::string(count_word(s.folders, "folder", "folders"))},
                              {group_digits(s.files), std::string(count_word(s.files, "file", "files"))}};
    stat_tiles(kit, tiles);
    const std::uint64_t now = unix_now();
    if (!s.recent.empty()) {
        section_title(kit, "RECENTLY EDITED", 0.0f);
        for (const RecentNote& r : s.recent) {
            std::optional<std::string> t = ctx.index ? note_title(*ctx.index, r.path) : std::nullopt;
            fact_row(kit, builtin_icon_or_none("file"), t.value_or(file_stem_label(r.path.native())),
                     relative_time_text(static_cast<std::uint64_t>(r.modified), now));
        }
    }
    if (!s.tags.empty()) {
        thin_gap(6.0f);
        std::vector<Chip> chips;
        for (const TagCount& tag : s.tags) chips.push_back({Icon{}, "#" + tag.name, std::to_string(tag.notes)});
        chips_field(kit, region_id("tags"), chips, 0.0f);
    }
    divider_line(kit);
    fact_row(kit, builtin_icon_or_none("info"), "Size", size_text(facts.size));
    if (!s.recent.empty())
        fact_row(kit, builtin_icon_or_none("clock"), "Updated", relative_time_text(static_cast<std::uint64_t>(s.recent.front().modified), now));
}

void note_card(const ItemCardInputs& in, const CardFacts* facts, const SidebarContext& ctx, std::string_view subtitle) {
    const KitContext kit = ctx.kit();
    std::optional<std::string> title = ctx.index ? note_title(*ctx.index, in.item.path) : std::nullopt;
    std::optional<std::string> icon = ctx.index ? note_icon(*ctx.index, in.item.path) : std::nullopt;
    icon_summary(kit, icon_from_value(icon, "file"), in.icon_color, title.value_or(in.item.name), subtitle);
    if (!facts) return;
    if (!facts->read) {
        hint_text(kit, "Couldn't read this note.", kit.theme.text_faint, Icon{});
        return;
    }
    if (ctx.index) {
        const std::vector<std::string>& tags = note_tags(*ctx.index, in.item.path);
        if (!tags.empty()) {
            thin_gap(4.0f);
            std::vector<Chip> chips;
            for (const std::string& tag : tags) chips.push_back({Icon{}, "#" + tag});
            chips_field(kit, region_id("tags"), chips, 0.0f);
        }
    }
    if (facts->note && facts->note->words) {
        const std::uint64_t words = *facts->note->words;
        thin_gap(6.0f);
        const StatTile tiles[] = {{group_digits(words), std::string(count_word(words, "word", "words"))},
                                  {card_reading_time(words), "to read"}};
        stat_tiles(kit, tiles);
    }
    divider_line(kit);
    note_dates_line(kit, *facts);
    fact_row(kit, builtin_icon_or_none("info"), "Size", size_text(facts->size));
}

void file_card(const ItemCardInputs& in, const CardFacts* facts, const SidebarContext& ctx, std::string_view subtitle) {
    const KitContext kit = ctx.kit();
    const Theme& t = kit.theme;
    const std::string& path = in.item.path.native();
    const bool picture = is_image_path(path);
    if (picture) {
        icon_summary(kit, builtin_icon_or_none("image"), in.icon_color, in.item.name, subtitle);
        thin_gap(4.0f);
        PictureLook look;  // without a store the place stays as while loading
        if (ctx.pictures) look = request_image(*ctx.pictures, path, std::nullopt, ctx.vault_root, false);
        const float w = available_width();
        if (look.kind == PictureLook::Kind::Failed) {
            hint_text(kit, look.message, t.text_faint, Icon{});
        } else if (look.kind == PictureLook::Kind::Ready) {
            const ImVec2 size = picture_preview_size(w, static_cast<std::uint32_t>(look.width),
                                                     static_cast<std::uint32_t>(look.height));
            const ImRect r = allocate_rect(w, size.y);
            const ImVec2 at(r.Min.x + (w - size.x) * 0.5f, r.Min.y);
            if (look.texture) region_painter()->AddImage(look.texture->id(), at, at + size);
        } else {
            const ImRect r = allocate_rect(w, 120.0f);
            fill(region_painter(), r, 9.0f, t.hover);
        }
    } else {
        icon_summary(kit, builtin_icon_or_none("file"), in.icon_color, in.item.name, subtitle);
    }
    if (!facts) return;
    if (!facts->read) {
        hint_text(kit, "Couldn't read this file.", t.text_faint, Icon{});
        return;
    }
    divider_line(kit);
    fact_row(kit, builtin_icon_or_none("file"), "Kind", file_kind_label(path).label);
    if (facts->dimensions) {
        fact_row(kit, builtin_icon_or_none("width"), "Dimensions",
                 std::to_string(facts->dimensions->first) + " × " + std::to_string(facts->dimensions->second));
    }
    fact_row(kit, builtin_icon_or_none("info"), "Size", size_text(facts->size));
    note_dates_line(kit, *facts);
    std::string closing = "Click to open it in its own app.";
    if (picture) {
        closing = "Click to view it larger.";
    } else if (auto opener = ctx.openers.find(file_kind_name(path)); opener != ctx.openers.end()) {
        closing = "Click to open it here, in " + opener->second + ".";
    } else if (is_board_path(path) || is_drawing_path(in.item.path)) {
        // Boards and drawings have editors of their own in this window.
        closing = "Click to open it here.";
    }
    hint_text(kit, closing, t.text_faint, Icon{});
}

std::optional<std::filesystem::path> item_card(const ItemCardInputs& in, const SidebarContext& ctx,
                                               const CardFacts* facts, double) {
    const KitContext kit = ctx.kit();
    if (in.tint) {
        const ImVec2 top_left = ImGui::GetCursorScreenPos() - ImVec2(in.margin, in.margin);
        paint_soft_shadow(region_painter(), ImRect(top_left, top_left + ImVec2(in.width, 44.0f)),
                          in.tint->scaled(0.55f), 12.0f);
    }
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 2.0f));
    const std::string subtitle = subtitle_of(in.item, ctx);
    if (in.item.is_folder()) {
        if (facts) folder_card(in, *facts, ctx, subtitle);
        else icon_summary(kit, builtin_icon_or_none("folder-open"), in.icon_color, in.item.name, subtitle);
    } else if (is_note_path(in.item.path.native())) {
        note_card(in, facts, ctx, subtitle);
    } else {
        file_card(in, facts, ctx, subtitle);
    }
    std::optional<std::filesystem::path> unhide;
    if (std::optional<std::filesystem::path> found = hidden_by(in.item, ctx)) {
        divider_line(kit);
        hint_text(kit,
                  *found == in.item.path ? "Hidden from the sidebar. Search still finds it."
                                         : "In a hidden folder. Search still finds it.",
                  kit.theme.text_muted, builtin_icon_or_none("eye-off"));
        const float w = width_of(face_text(kit, "Show in sidebar", 13.0f, 600.0f, Color32::placeholder(), 400.0f)) + 28.0f;
        const ImRect r = allocate_rect(w, 28.0f);
        if (kit_button(kit, r, region_id("unhide"), Icon{}, "Show in sidebar", Tone::Plain).clicked) unhide = *found;
    }
    // The cards plugins show on items of this kind, each drawn by its plugin's view.
    if (ctx.draw_plugin_card) {
        const char* kind = in.item.is_folder() ? "folder" : is_note_path(in.item.path.native()) ? "note" : "file";
        for (const PluginCardContribution& card : ctx.plugin_cards)
            if (std::find(card.kinds.begin(), card.kinds.end(), kind) != card.kinds.end())
                ctx.draw_plugin_card(card, in.item.path);
    }
    ImGui::PopStyleVar();
    return unhide;
}

void install_item_cards(std::function<std::shared_ptr<Fs>()> vault_fs,
                        std::function<void(const std::filesystem::path&)> unhide) {
    // The worker asks the window that drew the card for a repaint when the facts are ready.
    auto window = std::make_shared<std::atomic<GuiContext*>>(nullptr);
    auto cache = std::make_shared<CardFactsCache>([window] {
        if (GuiContext* g = window->load()) g->request_repaint();
    });
    set_item_card_drawer([cache, window, vault_fs = std::move(vault_fs), unhide = std::move(unhide)](
                             const ItemCardRequest& request, const SidebarContext& ctx) {
        if (!request.item) return;
        window->store(&gui());
        const double now = gui().time();
        const CardFacts* facts = nullptr;
        if (ctx.index) {
            std::shared_ptr<Fs> fs = vault_fs ? vault_fs() : nullptr;
            if (fs) facts = cache->facts_for(*request.item, ctx.tree_changes, std::move(fs), *ctx.index, now);
        }
        ItemCardInputs in{*request.item, request.tint, request.icon_color};
        if (auto path = item_card(in, ctx, facts, now); path && unhide) unhide(*path);
    });
}

}  // namespace tavrik
