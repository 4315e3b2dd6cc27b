#include "plugin/vaults_list.h"

#include <optional>

#include "core/markdown/unicode_text.h"
#include "core/vault/text_file.h"
#include "plugin/package_list.h"

namespace tavrik {

VaultsList load_vaults_list(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) return {};
    return parse_vaults_list(*text);
}

VaultsList parse_vaults_list(std::string_view text) {
    VaultsList list;
    std::optional<std::string> vault;
    for (std::string_view raw : package_lines(text)) {
        std::string_view line = mdtext::trim_white(raw);
        if (line.empty() || line.starts_with('#')) continue;
        if (line.size() > 1 && line.starts_with('[') && line.ends_with(']')) {
            vault = std::string(mdtext::trim_white(line.substr(1, line.size() - 2)));
            continue;
        }
        if (vault) list[*vault].insert(std::string(line));
    }
    return list;
}

std::string vaults_list_text(const VaultsList& list) {
    std::string out = std::string(kVaultsListComment) + "\n";
    for (const auto& [vault, plugins] : list) {
        if (plugins.empty()) continue;
        out += "\n[" + vault + "]\n";
        for (const std::string& plugin : plugins) out += plugin + "\n";
    }
    return out;
}

void set_vault_plugin(VaultsList& list, std::string_view vault, std::string_view plugin, bool allowed) {
    if (allowed) {
        list[std::string(vault)].insert(std::string(plugin));
        return;
    }
    auto it = list.find(vault);
    if (it != list.end()) it->second.erase(std::string(plugin));
}

bool vault_allows_plugin(const VaultsList& list, std::string_view vault, std::string_view plugin) {
    auto it = list.find(vault);
    return it != list.end() && it->second.count(std::string(plugin)) > 0;
}

}  // namespace tavrik
