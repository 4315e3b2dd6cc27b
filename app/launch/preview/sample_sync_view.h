#pragma once
// The sample sync plugin's status panel and status card as its script would describe them, for
// the preview scenes: handed to the plugin views the way a script's answer is.

#include <string_view>

#include "core/value/value.h"

namespace tavrik {

struct App;

inline constexpr std::string_view kSampleSyncPlugin = "wenmo.sync";
inline constexpr std::string_view kSampleSyncView = "status";
// The side panel that shows the view.
inline constexpr std::string_view kSampleSyncPanel = "wenmo.sync.status";

// The panel's description: a header, stats, a switch, a choice, folds of rows, a chart and code.
PlainData sample_sync_view();
// The "Synced" status item's hover card.
PlainData sample_sync_card();
// Stores the panel's description as the plugin's answer.
void show_sample_sync_view(App& app);
// Draws the panel from that answer, which is for no note in particular: not the note in front,
// as a running script's panel is.
void draw_sample_sync_panel(App& app);

}  // namespace tavrik
