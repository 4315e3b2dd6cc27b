#pragma once
// The last step of building a preview window's application record: puts the scene's sample
// content in place (opens its notes, notices, panels, popups). Everything it changes lives in
// the record or in the preview's own temporary vault; without a scene it does nothing.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/process/area_state/connect_form.h"
#include "app/process/command_line/run_options.h"
#include "app/launch/preview/demo_vault.h"
#include "app/process/vault_state/zone_entry.h"

namespace tavrik {

struct App;

void fill_demo(App& app, const std::optional<PreviewScene>& scene, const WrittenFiles& written, double now);

// A shared vault's role for the one who signed in.
enum class VaultRole : std::uint8_t { Reader, Commenter, Editor, Admin };

// One vault a sample server offers in the connect dialog; no description gives an empty one.
RemoteVaultInfo sample_vault_entry(std::string_view id, std::string_view name, VaultRole role, std::uint64_t pages,
                                   std::optional<std::string_view> description);

// An entry of the demo plugin in one of the title bar's places, with a built-in icon and no
// icon colour.
ZoneEntry title_bar_entry(std::string_view place, std::string_view key, std::string_view title,
                          std::string_view icon);

// The page is "logs", or at least 7 bytes starting with "plugins".
bool page_shows_logs(std::string_view page);

// Where the History scene's compare starts: the newest version with `now`, else the third
// newest, and the oldest when there are fewer than three; none without versions.
std::optional<std::size_t> history_compare_index(std::size_t versions, bool now);

}  // namespace tavrik
