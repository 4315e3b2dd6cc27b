#include "app/notes/documents/keep_version.h"

#include "app/notes/documents/auto_properties.h"
#include "core/history/version_list.h"
#include "core/history/version_text.h"

namespace tavrik {

Result<KeptVersion> keep_version(const HistoryStore& store, std::string_view note, std::string_view text,
                                 std::uint64_t now, bool force, const std::vector<std::string>& automatic_keys) {
    if (text.size() > kMaxVersionedBytes) return KeptVersion::NotKept;
    const std::vector<VersionEntry> versions = store.list_versions(note);
    if (!force && !versions.empty() && versions.back().time + kVersionSpacing > now) return KeptVersion::NotKept;
    TextCache cache;
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        std::optional<std::string> base = store.read_version_text(*it, cache);
        if (!base) continue;
        if (split_front_matter(*base, automatic_keys) == split_front_matter(text, automatic_keys)) {
            return KeptVersion::NotKept;
        }
        break;
    }
    // The store keeps the patch chain short and the list tidy; the checks above are done.
    Result<bool> kept = store.save_version(note, text, now, true);
    if (!kept) return std::move(kept).take_error();
    return *kept ? KeptVersion::Kept : KeptVersion::NotKept;
}

std::vector<std::string> automatic_property_keys(const App& app) {
    std::vector<std::string> keys;
    for (std::uint8_t moment : {std::uint8_t{1}, std::uint8_t{2}}) {
        for (auto& [name, value] : automatic_values(app, moment)) keys.push_back(std::move(name));
    }
    return keys;
}

std::string compared_text(const App& app, std::string_view text) {
    return split_front_matter(text, automatic_property_keys(app));
}

}  // namespace tavrik
