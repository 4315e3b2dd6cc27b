#include "ui/shell/sidebar/vault_texts.h"

#include <cstdlib>

#include "core/vault/vault_tree.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::string_view remote_extension = "tremote";

std::string count_of(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The last component when it is a plain name.
std::optional<std::string> plain_name(const std::filesystem::path& p) {
    return vault::last_name_of(p);
}

// The name without ".tremote" when that is its extension (a leading dot does not count).
std::optional<std::string> remote_stem(const std::filesystem::path& p) {
    const auto name = plain_name(p);
    if (!name) return std::nullopt;
    const std::size_t dot = name->rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    if (std::string_view(*name).substr(dot + 1) != remote_extension) return std::nullopt;
    return name->substr(0, dot);
}

std::string display(const std::filesystem::path& p) {
    return lossy_utf8(p.string());
}

}  // namespace

std::string sync_status_line(RemoteSync sync, std::uint64_t kept) {
    switch (sync.state) {
        case RemoteSyncState::Connecting:
            return "Connecting";
        case RemoteSyncState::UpToDate:
            return "Up to date";
        case RemoteSyncState::Sending:
            return "Sending " + count_of(sync.sending, "change", "changes");
        case RemoteSyncState::Offline:
            return "Offline  \u00b7  " + count_of(kept, "page", "pages") + " kept";
        case RemoteSyncState::SignedOut:
            return "Signed out";
        case RemoteSyncState::Unshared:
            return "No longer shared with you";
        case RemoteSyncState::Deleted:
            return "Deleted on the server";
        case RemoteSyncState::Fetching:
            return "Fetching " + count_of(sync.sending, "change", "changes");
        case RemoteSyncState::ServerLost:
            return "Not syncing: the server lost this vault";
        case RemoteSyncState::NotSyncing:
            return "Not syncing: " + (sync.waiting.empty() ? std::string("a sync thread ended") : sync.waiting);
    }
    return "";
}

bool is_remote_vault_path(const std::filesystem::path& vault) {
    return remote_stem(vault).has_value();
}

std::string vault_label(const std::filesystem::path& vault) {
    if (auto stem = remote_stem(vault)) return lossy_utf8(*stem);
    if (auto name = plain_name(vault)) return lossy_utf8(*name);
    return display(vault);
}

std::string vault_location_text(const std::filesystem::path& vault, const char* home) {
    if (plain_name(vault) && remote_stem(vault)) {
        const std::filesystem::path server = vault.parent_path().parent_path();
        if (server == vault.parent_path() || !plain_name(vault.parent_path())) return "";
        const auto name = plain_name(server);
        if (!name) return "";
        const std::string text = lossy_utf8(*name);
        const std::size_t under = text.rfind('_');
        if (under != std::string::npos && under + 1 < text.size() &&
            text.find_first_not_of("0123456789", under + 1) == std::string::npos)
            return text.substr(0, under) + ":" + text.substr(under + 1);
        return text;
    }
    std::filesystem::path parent = vault.parent_path();
    if (parent.empty()) parent = vault;
    if (home && *home) {
        if (auto below = vault::strip_root(parent, home)) {
            const std::string rest = display(*below);
            return rest.empty() || rest == "." ? "~" : "~/" + rest;
        }
    }
    return display(parent);
}

std::string vault_location_text(const std::filesystem::path& vault) {
    return vault_location_text(vault, std::getenv("HOME"));
}

}  // namespace tavrik
