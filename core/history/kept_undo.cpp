#include "core/history/kept_undo.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "core/history/history_fields.h"
#include "core/vault/damaged_file.h"
#include "fs/prefix_varint.h"
#include "fs/state_writes.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::string hex16(std::uint64_t value) {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(value));
    return out;
}

constexpr std::string_view kUndoFolder = ".tavrik/undo";

}  // namespace

std::optional<std::string> undo_file_path(std::string_view note) {
    const auto folder = normalize_vault_path(kUndoFolder);
    if (!folder) return std::nullopt;
    return join_vault_path(*folder, hex16(fnv1a64(note)) + ".json");
}

std::string text_fingerprint(std::string_view text) {
    return std::to_string(text.size()) + ":" + hex16(fnv1a64(text));
}

std::string kept_undo_json(std::string_view text, const nlohmann::json& steps) {
    nlohmann::json file = nlohmann::json::object();
    file["steps"] = steps;
    file["text"] = text_fingerprint(text);
    return file.dump();
}

namespace {

void queue_kept_undo_job(StateWriteJob job) {
    std::filesystem::path key = disk_path_of(job.fs->root(), job.path);
    queue_state_file_write(std::move(job), std::move(key));
}

}  // namespace

void queue_kept_undo(std::shared_ptr<Fs> fs, std::string_view note, std::string file_text) {
    auto path = undo_file_path(note);
    if (!path) return;
    queue_kept_undo_job(StateWriteJob{std::move(*path), std::move(file_text), std::move(fs), {}});
}

void queue_kept_undo(std::shared_ptr<Fs> fs, std::string_view note, std::function<std::string()> encode) {
    auto path = undo_file_path(note);
    if (!path) return;
    queue_kept_undo_job(StateWriteJob{std::move(*path), std::string(), std::move(fs), std::move(encode)});
}

std::optional<nlohmann::json> read_kept_undo(Fs& fs, std::string_view note, std::string_view text,
                                            std::optional<std::string>* kept_aside) {
    const auto path = undo_file_path(note);
    if (!path) return std::nullopt;
    auto bytes = fs.read(*path);
    if (!bytes) return std::nullopt;
    nlohmann::json file = nlohmann::json::parse(*bytes, nullptr, false);
    if (file.is_discarded() || !file.is_object()) {
        // Kept, not written over by the next save.
        std::optional<std::string> aside = move_damaged_aside(fs, *path, "undo", std::chrono::system_clock::now());
        if (kept_aside) *kept_aside = std::move(aside);
        return std::nullopt;
    }
    const auto fingerprint = file.find("text");
    if (fingerprint == file.end() || !fingerprint->is_string() ||
        fingerprint->get_ref<const std::string&>() != text_fingerprint(text)) {
        return std::nullopt;
    }
    const auto steps = file.find("steps");
    if (steps == file.end()) return std::nullopt;
    return *steps;
}

void prune_kept_undo(Fs& fs, FsTime now) {
    const auto folder = normalize_vault_path(kUndoFolder);
    if (!folder) return;
    auto entries = fs.list(std::string_view(*folder));
    if (!entries) return;
    for (const ListEntry& entry : *entries) {
        // Only kept undo files: a damaged one's copy stays.
        if (entry.is_dir || !entry.name.ends_with(".json")) continue;
        const auto path = join_vault_path(*folder, entry.name);
        if (!path) continue;
        auto meta = fs.metadata(*path);
        if (!meta || !meta->modified) continue;
        const FsTime written = *meta->modified;
        if (written <= now && now - written > kKeptUndoLifetime) (void)fs.remove(*path);
    }
}

}  // namespace tavrik
