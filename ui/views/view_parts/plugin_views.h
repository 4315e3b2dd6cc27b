#pragma once
// The store of plugin views: the latest description of every view a plugin was asked for, the
// requests for views not yet drawn or out of date, and the queues of what the user did in
// them, which the plugin pump empties once a frame. Also the highlighted code of code parts
// and the suggestion answers of input fields. UI thread only.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/views/view_parts/view_part.h"
#include "ui/views/view_parts/view_render_state.h"

namespace tavrik {

inline constexpr std::size_t kMaxCardViews = 64;
inline constexpr std::size_t kMaxViewsPerFile = 4;
inline constexpr std::size_t kMaxViewHighlights = 64;
inline constexpr std::size_t kMaxHighlightJobs = 64;
inline constexpr std::size_t kMaxViewSuggestions = 50;
inline constexpr std::string_view kSettingsViewId = "@settings";

// One view: the plugin, the view id and, for views shown per file, the file.
struct PluginViewKey {
    std::string plugin;
    std::string id;
    std::optional<std::filesystem::path> path;
    friend bool operator==(const PluginViewKey&, const PluginViewKey&) = default;
};

struct PluginViewKeyHash {
    std::size_t operator()(const PluginViewKey& key) const;
};

// The stored answer for one key.
struct PluginViewEntry {
    std::optional<std::uint64_t> stamp;
    std::shared_ptr<const ViewPart> part;
    std::uint64_t shown = 0;
    bool stale = false;
    // How its lists were laid out, for passing over what is out of sight; goes with the part.
    std::shared_ptr<ViewLayouts> layouts = std::make_shared<ViewLayouts>();
    std::size_t parts = 0;             // the parts the view holds, nested ones counted
    std::uint64_t shown_frame = 0;     // the store's frame it was last drawn in (or put in)
};

// From this many parts, a view that isn't drawn for two frames is let go (its panel closed,
// its tab put behind another): drawn again, it is asked for anew. Smaller ones are kept, so
// coming back to them shows them at once.
inline constexpr std::size_t kLetGoViewParts = 2000;
// The parts of a view, nested ones counted.
std::size_t count_view_parts(const ViewPart& part);

struct PluginViewRequest {
    std::optional<std::uint64_t> stamp;
    PluginViewKey key;
};

struct PluginViewAction {
    PluginViewKey key;
    std::string target;
};

struct PluginViewValue {
    PluginViewKey key;
    ValueChange change;
};

struct PluginViewQuery {
    PluginViewKey key;
    std::string target;
    std::string text;
};

// A code text handed to the highlighter whose result has not come yet.
struct ViewHighlightJob {
    std::uint64_t key = 0;
    std::string language;
    std::shared_ptr<const std::string> text;
};

// Where an input last had the focus, or the pointer was last pressed: the frame and
// "plugin/view".
struct ViewMark {
    std::uint64_t frame = 0;
    std::string view;
};

struct PluginViews {
    std::vector<PluginViewRequest> requests;
    // Requests the pump held back a frame (their note was being typed into).
    std::vector<PluginViewRequest> requeued_view_draws;
    std::vector<PluginViewAction> actions;
    std::vector<PluginViewValue> values;
    std::vector<std::string> commands;
    std::vector<PluginViewQuery> queries;

    std::vector<ViewHighlightRequest> highlight_requests;
    std::deque<ViewHighlightJob> highlight_jobs;
    std::unordered_map<std::uint64_t, ViewHighlight> highlights;
    std::unordered_set<std::uint64_t> highlight_pending;
    std::uint64_t highlight_generation = 0;

    std::optional<ViewMark> focus;
    std::optional<ViewMark> pressed;

    std::unordered_map<PluginViewKey, PluginViewEntry, PluginViewKeyHash> views;
    std::unordered_set<PluginViewKey, PluginViewKeyHash> pending;
    // (plugin, view id, target) → answer.
    std::map<std::tuple<std::string, std::string, std::string>, SuggestionAnswer, std::less<>> suggestions;
    std::uint64_t counter = 0;

    // The typed texts of secret and suggesting fields, by plugin and view id.
    std::map<std::pair<std::string, std::string>, std::unique_ptr<ViewFieldTexts>, std::less<>> field_texts;
    // The frame being drawn: highlights drawn in it or the one before are never dropped.
    std::uint64_t frame = 0;
};

// Asks for the view when it is missing, stale or drawn for another stamp; one request at a time.
void request_plugin_view(PluginViews& store, const PluginViewKey& key, std::optional<std::uint64_t> stamp);
// Stores a script's answer, keeping at most 64 card views and 4 files per view.
// Lets go of the large views not drawn in this frame or the last.
void let_go_of_hidden_views(PluginViews& store);
void put_plugin_view(PluginViews& store, const PluginViewKey& key, std::optional<std::uint64_t> stamp, ViewPart part);
// Every entry of the plugin with exactly that view id (any file) is asked for again when next shown.
void mark_view_stale(PluginViews& store, std::string_view plugin, std::string_view id);
void mark_views_stale_by_prefix(PluginViews& store, std::string_view plugin, std::string_view prefix);
// A script's refresh: "board/…" and "wizard/…" ids mark the views under them, others that id.
void refresh_plugin_view(PluginViews& store, std::string_view plugin, std::string_view id);
// Drops the plugin's views, pending keys, suggestion answers and typed field texts.
void forget_plugin_views(PluginViews& store, std::string_view plugin);
// "plugin/view" when an input of it had the focus in this frame or the one before.
std::optional<std::string> focused_plugin_view(const PluginViews& store, std::uint64_t frame);

// Draws a view in its own "plugin-view" frame and collects what the user did into the queues.
void show_plugin_view(PluginViews& store, const KitContext& kit, const PluginViewKey& key,
                      std::optional<std::uint64_t> stamp);
// The hover card's frame: nothing at all for a missing view or an empty list; a divider, then
// the part. Only its highlight requests go on.
void show_plugin_card(PluginViews& store, const KitContext& kit, const PluginViewKey& key,
                      std::optional<std::uint64_t> stamp);
// One part drawn under "plugin-card" with a state of its own whose reports are thrown away.
void show_plugin_part_readonly(const KitContext& kit, std::string_view plugin, const ViewPart& part);
// A plugin view opened as a tab: inset 28 points when asked, no stamp.
void show_plugin_tab(PluginViews& store, const KitContext& kit, std::string_view plugin, std::string_view view,
                     bool inset);

// Where a plugin surface is shown: the file it is shown for and the stamp of what it draws.
struct SurfacePlace {
    std::optional<std::filesystem::path> path;
    std::optional<std::uint64_t> stamp;
};
// The drawing of a plugin surface (a panel, a tab, a view on a board): its view for the place.
void plugin_surface_ui(PluginViews& store, const KitContext& kit, std::string_view plugin, std::string_view view,
                       const SurfacePlace& place);

// Moves a drawn view's highlight requests into the store, once per key while pending.
void queue_highlight_requests(PluginViews& store, std::vector<ViewHighlightRequest> requests);
// Stores one finished result. A full cache drops the entries not drawn in this frame or the one
// before; entries on screen stay, so code on screen never flickers.
void store_view_highlight(PluginViews& store, std::uint64_t key, CodeSpansPtr spans);

void set_view_suggestions(PluginViews& store, std::string_view plugin, std::string_view view,
                          std::string_view target, std::string query, std::vector<ListItem> items);
std::optional<SuggestionAnswer> view_suggestions(const PluginViews& store, std::string_view plugin,
                                                 std::string_view view, std::string_view target);
void take_view_suggestions(PluginViews& store, std::string_view plugin, std::string_view view,
                           std::string_view target);
void push_suggestion_query(PluginViews& store, const PluginViewKey& key, std::string target, std::string text);

}  // namespace tavrik
