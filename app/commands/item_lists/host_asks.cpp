#include "app/commands/item_lists/host_asks.h"

#include <string>
#include <variant>

#include "app/commands/item_lists/note_lists.h"
#include "app/commands/item_lists/place_entries.h"

namespace tavrik {

script::AskAnswer handle_ask(const App& app, std::string_view plugin, const script::AppAsk& question) {
    if (const auto* place = std::get_if<script::ask::PlaceEntries>(&question)) {
        return script::answer::Data{own_zone_entries(app, plugin, place->place)};
    }
    if (const auto* list = std::get_if<script::ask::ListNotes>(&question)) {
        Result<std::vector<std::string>> notes = notes_under_folder(app, list->folder);
        if (!notes) return script::answer::Failed{notes.error()};
        ValueList texts(notes->begin(), notes->end());
        return script::answer::Data{PlainData(std::move(texts))};
    }
    return script::answer::Failed{"this question isn't answered in this build"};
}

}  // namespace tavrik
