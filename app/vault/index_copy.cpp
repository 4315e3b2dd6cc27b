#include "app/vault/index_copy.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/vault/index_body.h"
#include "core/vault/state_writer.h"
#include "fs/index_file.h"
#include "fs/prefix_varint.h"
#include "shared/config_dir.h"

namespace tavrik {

std::optional<std::filesystem::path> index_file_path(const std::filesystem::path& vault) {
    std::optional<std::filesystem::path> home = config_dir();
    if (!home) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.tdx",
                  static_cast<unsigned long long>(fnv1a64(vault.native())));
    return *home / "indexes" / name;
}

std::string read_index_bytes(const std::filesystem::path& index_file) {
    wait_for_state_writes();
    std::ifstream in(index_file, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

VaultIndex index_from_bytes(std::string_view bytes, std::string_view root_text, const std::filesystem::path&) {
    VaultIndex index;
    if (bytes.empty()) return index;
    if (std::optional<DecodedIndex> decoded = decode_index(bytes, root_text)) load_index_entries(index, *decoded);
    return index;
}

std::string index_to_bytes(const VaultIndex& index, std::string_view root_text) {
    IndexEntriesBody body = encode_index_entries(index);
    IndexInput input;
    input.root = std::string(root_text);
    IndexSection section;
    section.bytes = std::move(body.bytes);
    section.strings = std::move(body.strings);
    section.id = kIndexEntriesRecord;
    section.version = kIndexEntriesVersion;
    input.sections.push_back(std::move(section));
    return encode_index(std::move(input)).bytes;
}

}  // namespace tavrik
