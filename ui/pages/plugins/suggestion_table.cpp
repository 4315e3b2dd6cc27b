#include "ui/pages/plugins/suggestion_table.h"

namespace tavrik {
namespace {

std::tuple<std::string, std::string, std::string> key_of(std::string_view plugin, std::string_view source,
                                                         std::string_view key) {
    return {std::string(plugin), std::string(source), std::string(key)};
}

}  // namespace

std::optional<SuggestionEntry> SuggestionTable::lookup(std::string_view plugin, std::string_view source,
                                                       std::string_view key) const {
    std::lock_guard guard(lock_);
    const auto it = entries_.find(key_of(plugin, source, key));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void SuggestionTable::record_query(std::string_view plugin, std::string_view source, std::string_view key,
                                   std::string query) {
    std::lock_guard guard(lock_);
    entries_[key_of(plugin, source, key)].query = std::move(query);
}

void SuggestionTable::store_answers(std::string_view plugin, std::string_view source, std::string_view key,
                                    std::vector<std::string> answers) {
    std::lock_guard guard(lock_);
    const auto it = entries_.find(key_of(plugin, source, key));
    // An answer for an entry the field already took out is dropped.
    if (it != entries_.end()) it->second.answers = std::move(answers);
}

void SuggestionTable::take(std::string_view plugin, std::string_view source, std::string_view key) {
    std::lock_guard guard(lock_);
    entries_.erase(key_of(plugin, source, key));
}

}  // namespace tavrik
