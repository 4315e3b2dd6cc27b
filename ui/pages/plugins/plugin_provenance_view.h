#pragma once
// The right column of a plugin's view: where it comes from and who may update it, its id
// and licence, its script's time in developer mode, and its newest log lines. It changes
// nothing; a clicked line and "Show all in Logs" come back to the caller.

#include <cstdint>
#include <optional>
#include <string_view>

#include "plugin/grants_file.h"
#include "plugin/installed_plugins.h"
#include "shared/log_record.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/pages/plugins/plugin_facts.h"

namespace tavrik {

inline constexpr std::size_t kPluginLinesShown = 5;

struct ProvenanceInputs {
    const InstalledPlugin& plugin;
    const Grants& grants;
    const PluginManifest& manifest;
    bool developer = false;
    const PluginScriptStats* statistics = nullptr;  // none while its script isn't running
    std::optional<std::uint64_t> open_item;           // the serial of the line shown open
    const RecentLog& recent_log_lines = recent_log();
};

struct ProvenanceOutputs {
    std::optional<std::uint64_t> clicked;
    bool show_all = false;
};

// "Its updates can be signed by any of its 3 keys", or the single-key sentence.
std::string signers_sentence(const Grants& grants, std::string_view plugin_id);
// A link button with an icon, laid out in the current region; true when clicked.
bool link_button(const KitContext& kit, Icon icon, std::string_view label);

ProvenanceOutputs plugin_provenance_view(const KitContext& kit, const ProvenanceInputs& inputs);

}  // namespace tavrik
