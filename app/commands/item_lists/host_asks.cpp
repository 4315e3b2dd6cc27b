#include "app/commands/item_lists/host_asks.h"

#include <string>
#include <variant>

#include "app/commands/item_lists/note_lists.h"
#include "app/commands/item_lists/place_entries.h"
#include "ui/views/property_types/property_inference.h"

namespace tavrik {

PlainData texts_answer(std::vector<std::string> texts) {
    ValueList out;
    out.reserve(texts.size());
    for (std::string& text : texts) out.emplace_back(std::move(text));
    return PlainData(std::move(out));
}

PlainData property_types_answer(const std::vector<Property>& properties, std::span<const PropertySpec> specs) {
    ValueMap out;
    for (const Property& property : properties) {
        if (property.key.empty()) continue;
        out[property.key] = Value(property_type_of(property.key, property.value, specs).word);
    }
    return PlainData(std::move(out));
}

script::AskAnswer handle_ask(const App& app, std::string_view plugin, const script::AppAsk& question) {
    if (const auto* place = std::get_if<script::ask::PlaceEntries>(&question)) {
        return script::answer::Data{own_zone_entries(app, plugin, place->place)};
    }
    if (const auto* list = std::get_if<script::ask::ListNotes>(&question)) {
        Result<std::vector<std::string>> notes = notes_under_folder(app, list->folder);
        if (!notes) return script::answer::Failed{notes.error()};
        return script::answer::Data{texts_answer(std::move(*notes))};
    }
    return script::answer::Failed{"this question isn't answered in this build"};
}

}  // namespace tavrik
