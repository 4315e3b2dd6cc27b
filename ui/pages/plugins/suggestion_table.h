#pragma once
// The shared table of suggestion requests and answers for plugin fields, keyed by plugin
// id, source name and field key. A field records what the user typed; whoever asks the
// plugin stores its answers under the same entry; the field takes the entry out when an
// item is added. One writer at a time.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tavrik {

struct SuggestionEntry {
    std::string query;
    std::vector<std::string> answers;
};

class SuggestionTable {
public:
    std::optional<SuggestionEntry> lookup(std::string_view plugin, std::string_view source, std::string_view key) const;
    void record_query(std::string_view plugin, std::string_view source, std::string_view key, std::string query);
    void store_answers(std::string_view plugin, std::string_view source, std::string_view key,
                       std::vector<std::string> answers);
    void take(std::string_view plugin, std::string_view source, std::string_view key);

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    mutable std::mutex lock_;
    std::map<Key, SuggestionEntry> entries_;
};

}  // namespace tavrik
