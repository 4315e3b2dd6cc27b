#include "app/commands/item_lists/host_asks.h"

#include <string>
#include <variant>

#include "app/commands/item_lists/note_lists.h"
#include "app/commands/item_lists/place_entries.h"
#include "app/process/record/app.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/hidden_paths.h"
#include "core/vault/index_queries.h"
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
    if (const auto* having = std::get_if<script::ask::NotesWithProperty>(&question)) {
        if (!app.vault_path) return script::answer::Data{PlainData(ValueList{})};
        std::optional<std::string_view> value;
        if (having->value) {
            const std::string* text = having->value->as_text();
            if (!text) return script::answer::Failed{"a property value to find is a text"};
            value = *text;
        }
        ValueList texts;
        for (const std::filesystem::path& note : notes_with_property(app.index, having->key, value))
            texts.emplace_back(vault_relative_or_whole(note, *app.vault_path));
        return script::answer::Data{PlainData(std::move(texts))};
    }
    if (const auto* hidden = std::get_if<script::ask::IsHidden>(&question)) {
        if (!app.vault_path) return script::answer::Failed{"there's no vault open"};
        std::string_view path = mdtext::trim_white(hidden->path);
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        const bool answer = !path.empty() && is_path_hidden(app.vault_state.hidden_paths, *app.vault_path,
                                                            *app.vault_path / std::filesystem::path(std::string(path)));
        return script::answer::Data{PlainData(answer)};
    }
    return script::answer::Failed{"that question is answered elsewhere"};
}

}  // namespace tavrik
