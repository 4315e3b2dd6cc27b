#pragma once
// The application's answers to a plugin script's questions about its own place, the notes of a
// folder, the notes having a property and hidden paths. Other questions are not answered here.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/properties.h"
#include "core/value/value.h"
#include "script/runtime/host_request.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {

struct App;

// PlaceEntries: the entries in the asking plugin's own place (own_zone_entries). ListNotes: with
// a vault open, the notes under the folder as a list of texts, or the error text.
// NotesWithProperty: the vault paths of the notes having the property (with the value, when
// given). IsHidden: whether the path is hidden or lies in a hidden folder. The plugin bridge
// answers every other question itself; handed one, this fails.
// Each text, in order, as a list of texts.
PlainData texts_answer(std::vector<std::string> texts);

// Each property's name and the type the properties inspector gives it: the type its property
// declaration gives (names compared with A-Z folded), else the type its name implies, else one
// guessed from its value.
PlainData property_types_answer(const std::vector<Property>& properties, std::span<const PropertySpec> specs);

script::AskAnswer handle_ask(const App& app, std::string_view plugin, const script::AppAsk& question);

}  // namespace tavrik
