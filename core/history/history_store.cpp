#include "core/history/history_store.h"

#include "core/vault/text_file.h"
#include "fs/vault_path.h"

namespace tavrik {

HistoryStore HistoryStore::open(std::shared_ptr<Fs> fs, std::string device) {
    HistoryStore store;
    store.vault_root = fs->root();
    store.history_root = store.vault_root / ".tavrik" / "history";
    store.device = std::move(device);
    store.fs = std::move(fs);
    return store;
}

std::optional<std::string> HistoryStore::vault_path(const std::filesystem::path& disk) const {
    return vault_path_of(vault_root, disk);
}

Result<std::string> HistoryStore::write_object(const HistoryObject& object) const {
    const std::string bytes = encode_object(object);
    std::string id = object_id(bytes);
    const auto path = vault_path(object_path(history_root, id));
    if (!path) return make_error("the object isn't in the vault");
    // Same bytes, same name: an object already there is never written again.
    if (auto meta = fs->metadata(*path); meta && !meta->is_dir) return id;
    if (auto written = write_vault_file(*fs, *path, bytes); !written) {
        return std::move(written).take_error();
    }
    return id;
}

std::optional<HistoryObject> HistoryStore::read_object(std::string_view id) const {
    const auto path = vault_path(object_path(history_root, id));
    if (!path) return std::nullopt;
    auto bytes = fs->read(*path);
    if (!bytes) return std::nullopt;
    return decode_object(*bytes);
}

std::optional<std::string> resolve_object_text(const HistoryStore& store, std::string_view id,
                                               TextCache& cache, std::uint64_t depth) {
    if (auto hit = cache.find(std::string(id)); hit != cache.end()) return hit->second;
    if (depth > kMaxChainDepth) return std::nullopt;
    auto object = store.read_object(id);
    if (!object) return std::nullopt;
    std::string text;
    if (const auto* whole = object->whole()) {
        text = whole->text;
    } else {
        const auto& patch = *object->patch();
        auto base = resolve_object_text(store, patch.base, cache, depth + 1);
        if (!base) return std::nullopt;
        auto applied = apply_patch(*base, patch.ops);
        if (!applied) return std::nullopt;
        text = std::move(*applied);
    }
    cache[std::string(id)] = text;
    return text;
}

}  // namespace tavrik
