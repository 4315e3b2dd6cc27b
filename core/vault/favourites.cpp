#include "core/vault/favourites.h"

#include <algorithm>
#include <unordered_set>

#include "core/markdown/file_kinds.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

constexpr std::string_view kFavouritesMagic{"tdv\x01", 4};

}  // namespace

bool set_favourite(Favourites& favourites, const std::filesystem::path& root, const std::filesystem::path& path,
                   bool on) {
    auto vault_path = relative_to_vault(root, path);
    if (!vault_path) return false;
    auto found = std::find(favourites.begin(), favourites.end(), *vault_path);
    if (found != favourites.end()) {
        if (on) return false;
        favourites.erase(found);
        return true;
    }
    if (!on) return false;
    favourites.push_back(std::move(*vault_path));
    return true;
}

bool is_favourite(const Favourites& favourites, const std::filesystem::path& root,
                  const std::filesystem::path& path) {
    auto vault_path = relative_to_vault(root, path);
    return vault_path && std::find(favourites.begin(), favourites.end(), *vault_path) != favourites.end();
}

bool rename_in_favourites(Favourites& favourites, const std::filesystem::path& root,
                          const std::filesystem::path& from, const std::filesystem::path& to) {
    auto old_path = relative_to_vault(root, from);
    auto new_path = relative_to_vault(root, to);
    if (!old_path || !new_path) return false;
    bool changed = false;
    for (std::string& entry : favourites) {
        if (!is_same_or_inside(entry, *old_path)) continue;
        entry = *new_path + entry.substr(old_path->size());
        changed = true;
    }
    if (changed) {
        // A move onto an item that was a favourite itself would list it twice, and removing
        // the favourite later would leave the second entry behind: keep the first.
        std::unordered_set<std::string> seen;
        std::erase_if(favourites, [&](const std::string& entry) { return !seen.insert(entry).second; });
    }
    return changed;
}

bool forget_favourites_under(Favourites& favourites, std::string_view vault_path) {
    auto gone = std::remove_if(favourites.begin(), favourites.end(),
                               [&](const std::string& entry) { return is_same_or_inside(entry, vault_path); });
    bool changed = gone != favourites.end();
    favourites.erase(gone, favourites.end());
    return changed;
}

bool move_favourite(Favourites& favourites, std::size_t from, std::size_t to) {
    if (from >= favourites.size() || to >= favourites.size() || from == to) return false;
    std::string entry = std::move(favourites[from]);
    favourites.erase(favourites.begin() + static_cast<std::ptrdiff_t>(from));
    favourites.insert(favourites.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
    return true;
}

std::string encode_favourites(const Favourites& favourites) {
    std::string bytes(kFavouritesMagic);
    encode_varint(bytes, favourites.size());
    for (const auto& entry : favourites) encode_prefixed(bytes, entry);
    return bytes;
}

Favourites parse_favourites(std::string_view bytes) {
    Favourites favourites;
    if (bytes.size() < 5 || bytes.substr(0, 4) != kFavouritesMagic) return favourites;
    auto count = decode_varint(bytes, 4);
    if (!count) return favourites;
    std::size_t pos = count->end;
    std::unordered_set<std::string_view> seen;
    for (std::uint64_t i = 0; i < count->value && pos < bytes.size(); ++i) {
        auto text = decode_prefixed(bytes, pos);
        if (!text || !is_utf8(text->bytes)) break;
        pos = text->end;
        if (text->bytes.empty() || !seen.insert(text->bytes).second) continue;
        favourites.emplace_back(text->bytes);
    }
    return favourites;
}

std::string favourite_key(std::size_t index, std::string_view path) {
    return std::to_string(index) + ":" + std::string(path);
}

}  // namespace tavrik
