#include "ui/views/view_parts/plugin_views.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>
#include <sodium.h>

#include "shared/sip_hash.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/widgets/labels.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {

bool is_card(std::string_view id) { return id.starts_with("card/"); }

std::string view_text(const PluginViewKey& key) { return key.plugin + "/" + key.id; }

Id view_scope_id(std::string_view frame, const PluginViewKey& key) {
    Id id = id_with(make_id(frame), key.plugin);
    id = id_with(id, key.id);
    if (key.path) id = id_with(id, key.path->generic_string());
    return id;
}

ViewFieldTexts* field_texts_for(PluginViews& store, const PluginViewKey& key) {
    auto& slot = store.field_texts[{key.plugin, key.id}];
    if (!slot) slot = std::make_unique<ViewFieldTexts>();
    return slot.get();
}

// The show counter rises and the entry, if any, remembers it.
PluginViewEntry* count_shown(PluginViews& store, const PluginViewKey& key) {
    ++store.counter;
    auto it = store.views.find(key);
    if (it == store.views.end()) return nullptr;
    it->second.shown = store.counter;
    it->second.shown_frame = store.frame;
    return &it->second;
}

void prepare_state(PluginViews& store, ViewRenderState& state, Id scope, bool may_ask) {
    state.base_id = scope;
    state.highlights = &store.highlights;
    state.highlight_pending = &store.highlight_pending;
    state.highlight = may_ask;
    state.frame = store.frame;
    state.now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
}

void trim_files(PluginViews& store, const PluginViewKey& key) {
    std::vector<std::pair<std::uint64_t, const PluginViewKey*>> same;
    for (const auto& [k, entry] : store.views)
        if (k.plugin == key.plugin && k.id == key.id) same.emplace_back(entry.shown, &k);
    if (same.size() <= kMaxViewsPerFile) return;
    std::stable_sort(same.begin(), same.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PluginViewKey> drop;
    for (std::size_t i = kMaxViewsPerFile; i < same.size(); ++i) drop.push_back(*same[i].second);
    for (const PluginViewKey& k : drop) store.views.erase(k);
}

}  // namespace

std::size_t PluginViewKeyHash::operator()(const PluginViewKey& key) const {
    SipHasher13 hasher;
    hasher.bytes(key.plugin);
    hasher.u8(0xFF);
    hasher.bytes(key.id);
    hasher.u8(0xFF);
    if (key.path)
        for (const auto& component : *key.path) {
            hasher.bytes(component.generic_string());
            hasher.u8(0);
        }
    return static_cast<std::size_t>(hasher.finish());
}

ViewFieldTexts::~ViewFieldTexts() { wipe(); }

void ViewFieldTexts::wipe() {
    for (auto& [id, field] : fields) {
        if (!field.text.empty()) sodium_memzero(field.text.data(), field.text.size());
        if (!field.reported.empty()) sodium_memzero(field.reported.data(), field.reported.size());
    }
    fields.clear();
}

std::size_t count_view_parts(const ViewPart& part) {
    return std::visit(
        [](const auto& p) -> std::size_t {
            using P = std::decay_t<decltype(p)>;
            std::size_t n = 1;
            if constexpr (std::is_same_v<P, view_part::Column> || std::is_same_v<P, view_part::Columns> ||
                          std::is_same_v<P, view_part::Fold>) {
                for (const ViewPart& item : p.items) n += count_view_parts(item);
            } else if constexpr (std::is_same_v<P, view_part::Page>) {
                if (p.view) n += count_view_parts(*p.view);
            } else if constexpr (std::is_same_v<P, view_part::Entering>) {
                if (p.inner) n += count_view_parts(*p.inner);
            }
            return n;
        },
        part.data);
}

void let_go_of_hidden_views(PluginViews& store) {
    std::erase_if(store.views, [&](const auto& kv) {
        const PluginViewEntry& entry = kv.second;
        return entry.parts >= kLetGoViewParts && entry.shown_frame + 1 < store.frame;
    });
}

void give_pending_fields(ViewRenderState& state) {
    if (state.actions.empty()) return;
    for (PendingField& field : state.pending_fields) {
        gui().memory().insert<std::string>(id_with(field.id, "given"), field.text);
        state.values.push_back({std::move(field.target), PlainData(std::move(field.text))});
    }
    state.pending_fields.clear();
}

std::uint64_t code_highlight_key(std::string_view language, std::string_view text) {
    SipHasher13 hasher(0, 0);
    hasher.bytes(language);
    hasher.u8(0xFF);
    hasher.bytes(text);
    hasher.u8(0xFF);
    return hasher.finish();
}

CodeSpansPtr highlight_lookup(ViewRenderState& state, std::string_view language, std::string_view text) {
    if (state.highlights == nullptr) return nullptr;
    std::uint64_t key = code_highlight_key(language, text);
    if (auto it = state.highlights->find(key); it != state.highlights->end()) {
        it->second.drawn = state.frame;
        return it->second.spans;
    }
    if (!state.highlight) return nullptr;
    if (state.highlight_pending && state.highlight_pending->contains(key)) return nullptr;
    for (const ViewHighlightRequest& r : state.highlight_requests)
        if (r.key == key) return nullptr;
    state.highlight_requests.push_back({std::string(language), std::make_shared<const std::string>(text), key});
    return nullptr;
}

void request_plugin_view(PluginViews& store, const PluginViewKey& key, std::optional<std::uint64_t> stamp) {
    if (auto it = store.views.find(key); it != store.views.end() && !it->second.stale && it->second.stamp == stamp)
        return;
    if (!store.pending.insert(key).second) return;
    store.requests.push_back({stamp, key});
}

void put_plugin_view(PluginViews& store, const PluginViewKey& key, std::optional<std::uint64_t> stamp, ViewPart part) {
    store.pending.erase(key);
    if (is_card(key.id) && !store.views.contains(key)) {
        std::size_t cards = 0;
        for (const auto& [k, entry] : store.views) cards += is_card(k.id) ? 1 : 0;
        if (cards >= kMaxCardViews) std::erase_if(store.views, [](const auto& kv) { return is_card(kv.first.id); });
    }
    PluginViewEntry entry{stamp, std::make_shared<const ViewPart>(std::move(part)), store.counter, false};
    entry.parts = count_view_parts(*entry.part);
    entry.shown_frame = store.frame;
    store.views[key] = std::move(entry);
    if (key.path && !is_card(key.id)) trim_files(store, key);
}

void mark_view_stale(PluginViews& store, std::string_view plugin, std::string_view id) {
    for (auto& [key, entry] : store.views)
        if (key.plugin == plugin && key.id == id) entry.stale = true;
}

void mark_views_stale_by_prefix(PluginViews& store, std::string_view plugin, std::string_view prefix) {
    for (auto& [key, entry] : store.views)
        if (key.plugin == plugin && std::string_view(key.id).starts_with(prefix)) entry.stale = true;
}

void refresh_plugin_view(PluginViews& store, std::string_view plugin, std::string_view id) {
    if (id.starts_with("board/") || id.starts_with("wizard/"))
        mark_views_stale_by_prefix(store, plugin, std::string(id) + "/");
    else
        mark_view_stale(store, plugin, id);
}

void forget_plugin_views(PluginViews& store, std::string_view plugin) {
    std::erase_if(store.views, [&](const auto& kv) { return kv.first.plugin == plugin; });
    std::erase_if(store.pending, [&](const PluginViewKey& k) { return k.plugin == plugin; });
    std::erase_if(store.suggestions, [&](const auto& kv) { return std::get<0>(kv.first) == plugin; });
    std::erase_if(store.field_texts, [&](const auto& kv) { return kv.first.first == plugin; });
}

std::optional<std::string> focused_plugin_view(const PluginViews& store, std::uint64_t frame) {
    if (!store.focus || store.focus->frame + 1 < frame || store.focus->frame > frame) return std::nullopt;
    return store.focus->view;
}

void show_plugin_view(PluginViews& store, const KitContext& kit, const PluginViewKey& key,
                      std::optional<std::uint64_t> stamp) {
    request_plugin_view(store, key, stamp);
    PluginViewEntry* entry = count_shown(store, key);
    std::shared_ptr<const ViewPart> part = entry ? entry->part : nullptr;

    Id scope = view_scope_id("plugin-view", key);
    ViewRenderState state;
    prepare_state(store, state, scope, true);
    state.fields = field_texts_for(store, key);
    if (entry) state.layouts = entry->layouts.get();
    for (const auto& [names, answer] : store.suggestions)
        if (std::get<0>(names) == key.plugin && std::get<1>(names) == key.id)
            state.suggestions.emplace(std::get<2>(names), answer);

    ImGui::PushID(static_cast<int>(scope));
    ImGui::BeginGroup();
    if (part) {
        show_view_part(kit, key.plugin, *part, state);
    } else {
        hint_text(kit, "\u2026", kit.theme.text_faint, Icon{});
    }
    ImGui::EndGroup();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && ImGui::IsMouseClicked(0))
        state.pressed = true;
    ImGui::PopID();

    give_pending_fields(state);
    std::string text = view_text(key);
    if (state.focused) store.focus = ViewMark{store.frame, text};
    if (state.pressed) store.pressed = ViewMark{store.frame, text};
    for (std::string& target : state.actions) store.actions.push_back({key, std::move(target)});
    for (std::string& command : state.commands) store.commands.push_back(std::move(command));
    for (auto& [target, query] : state.queries) store.queries.push_back({key, std::move(target), std::move(query)});
    for (const std::string& target : state.used) take_view_suggestions(store, key.plugin, key.id, target);
    if (!state.values.empty()) {
        for (ValueChange& change : state.values) store.values.push_back({key, std::move(change)});
        if (auto it = store.views.find(key); it != store.views.end()) it->second.stale = true;
    }
    queue_highlight_requests(store, std::move(state.highlight_requests));
}

void show_plugin_card(PluginViews& store, const KitContext& kit, const PluginViewKey& key,
                      std::optional<std::uint64_t> stamp) {
    request_plugin_view(store, key, stamp);
    PluginViewEntry* entry = count_shown(store, key);
    if (entry == nullptr || is_empty_column(*entry->part)) return;
    std::shared_ptr<const ViewPart> part = entry->part;
    divider_line(kit);
    Id scope = view_scope_id("plugin-card", key);
    ViewRenderState state;
    prepare_state(store, state, scope, true);
    ImGui::PushID(static_cast<int>(scope));
    show_view_part(kit, key.plugin, *part, state);
    ImGui::PopID();
    queue_highlight_requests(store, std::move(state.highlight_requests));
}

void show_plugin_part_readonly(const KitContext& kit, std::string_view plugin, const ViewPart& part) {
    Id scope = id_with(make_id("plugin-card"), plugin);
    ViewRenderState state;
    state.base_id = scope;
    ImGui::PushID(static_cast<int>(scope));
    show_view_part(kit, plugin, part, state);
    ImGui::PopID();
}

void show_plugin_tab(PluginViews& store, const KitContext& kit, std::string_view plugin, std::string_view view,
                     bool inset) {
    PluginViewKey key{std::string(plugin), std::string(view), std::nullopt};
    Id container = id_with(id_with(make_id("plugin-tab"), plugin), view);
    ImVec2 avail = ImGui::GetContentRegionAvail();
    float left = inset ? 28.0f : 0.0f;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + left);
    if (ImGui::BeginChild(static_cast<ImGuiID>(container), ImVec2(std::max(avail.x - left, 1.0f), std::max(avail.y, 1.0f)),
                          false)) {
        show_plugin_view(store, kit, key, std::nullopt);
    }
    ImGui::EndChild();
}

void plugin_surface_ui(PluginViews& store, const KitContext& kit, std::string_view plugin, std::string_view view,
                       const SurfacePlace& place) {
    show_plugin_view(store, kit, PluginViewKey{std::string(plugin), std::string(view), place.path}, place.stamp);
}

void queue_highlight_requests(PluginViews& store, std::vector<ViewHighlightRequest> requests) {
    for (ViewHighlightRequest& request : requests) {
        if (store.highlights.contains(request.key)) continue;
        if (!store.highlight_pending.insert(request.key).second) continue;
        store.highlight_requests.push_back(std::move(request));
    }
}

void store_view_highlight(PluginViews& store, std::uint64_t key, CodeSpansPtr spans) {
    if (store.highlights.size() >= kMaxViewHighlights && !store.highlights.contains(key)) {
        // Drop what was not on screen lately; code drawn in this frame or the last one stays.
        std::uint64_t recent = store.frame > 0 ? store.frame - 1 : 0;
        std::erase_if(store.highlights, [&](const auto& kv) { return kv.second.drawn < recent; });
    }
    store.highlight_pending.erase(key);
    store.highlights[key] = ViewHighlight{std::move(spans), store.frame};
}

void set_view_suggestions(PluginViews& store, std::string_view plugin, std::string_view view,
                          std::string_view target, std::string query, std::vector<ListItem> items) {
    if (items.size() > kMaxViewSuggestions) items.resize(kMaxViewSuggestions);
    store.suggestions[{std::string(plugin), std::string(view), std::string(target)}] =
        SuggestionAnswer{std::move(query), std::move(items)};
}

std::optional<SuggestionAnswer> view_suggestions(const PluginViews& store, std::string_view plugin,
                                                 std::string_view view, std::string_view target) {
    auto it = store.suggestions.find(std::make_tuple(std::string(plugin), std::string(view), std::string(target)));
    if (it == store.suggestions.end()) return std::nullopt;
    return it->second;
}

void take_view_suggestions(PluginViews& store, std::string_view plugin, std::string_view view,
                           std::string_view target) {
    store.suggestions.erase(std::make_tuple(std::string(plugin), std::string(view), std::string(target)));
}

void push_suggestion_query(PluginViews& store, const PluginViewKey& key, std::string target, std::string text) {
    store.queries.push_back({key, std::move(target), std::move(text)});
}

}  // namespace tavrik
