#pragma once
// Places plugins put items into: the zones plugins open for each other ("zone/owner/key"), the
// items put into zones and the application's menus, running an item of one's own zone or one
// the person picked, and the test that hides a plugin's items in a vault that keeps it out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/vault_state/zone_entry.h"
#include "core/value/value.h"
#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// "zone/", the owner's id, "/", the zone key.
std::string zone_place(std::string_view owner, std::string_view key);

void open_plugin_zone(App& app, std::string_view plugin, const script::req::OpenZone& zone);
// Closes the zone and takes out every item in it, whoever put it.
void close_plugin_zone(App& app, std::string_view plugin, std::string_view key);
// The zone's owner runs an entry of its zone: the entry's plugin is told when its script runs.
void run_zone_entry(App& app, std::string_view owner, const script::req::RunZoneEntry& run);
// Adds or replaces the item in its place; the warning when it goes into a zone its owner never
// opened (the item is kept all the same).
Result<void> put_place_item(App& app, std::string_view plugin, const script::req::PutPlaceItem& entry);
// The side a place item's card opens at: "right", "left", "above"; anything else is below.
CardSide place_card_side(std::string_view side);
void remove_place_item(App& app, std::string_view plugin, std::string_view place, std::string_view key);
// Takes out the plugin's items (its zones stay).
void forget_place_items(App& app, std::string_view plugin);

// Tells the plugin's script the person picked its item, handing it `value` (what the menu is
// for); an error when the script isn't running.
Result<void> run_place_item(App& app, std::string_view plugin, std::string_view place, std::string_view key,
                            PlainData value);

// True for an installed plugin whose grant for the open vault gives notes.read or editor and
// withholds it here: its items stay out of the vault's menus.
bool plugin_shut_out_here(App& app, std::string_view plugin);

}  // namespace tavrik
