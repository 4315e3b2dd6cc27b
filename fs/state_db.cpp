#include "fs/state_db.h"

#include "fs/prefix_varint.h"
#include "fs/state_writes.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

constexpr std::string_view kStateDbMagic{"tdb\x01", 4};

}  // namespace

std::string encode_state_db(const StateDb& db) {
    std::string out(kStateDbMagic);
    encode_varint(out, db.size());
    for (const auto& [name, value] : db) {
        encode_prefixed(out, name);
        encode_prefixed(out, value);
    }
    return out;
}

StateDb decode_state_db(std::string_view bytes, bool* whole) {
    StateDb db;
    if (whole) *whole = false;
    if (bytes.size() < 5 || bytes.substr(0, 4) != kStateDbMagic) return db;
    auto count = decode_varint(bytes, 4);
    if (!count) return db;
    std::size_t pos = count->end;
    for (std::uint64_t i = 0; i < count->value; ++i) {
        auto name = decode_prefixed(bytes, pos);
        if (!name) return db;
        auto value = decode_prefixed(bytes, name->end);
        if (!value || !is_utf8(name->bytes)) return db;
        pos = value->end;
        if (name->bytes.empty()) continue;
        db.insert_or_assign(std::string(name->bytes), std::string(value->bytes));
    }
    if (whole) *whole = pos == bytes.size();
    return db;
}

void put_db_value(StateDb& db, std::string_view name, std::string value) {
    if (value.empty()) {
        if (auto it = db.find(name); it != db.end()) db.erase(it);
        return;
    }
    db.insert_or_assign(std::string(name), std::move(value));
}

StateDb read_state_db(Fs& fs) {
    wait_for_state_file_writes();
    auto path = normalize_vault_path(kStateDbPath);
    auto bytes = fs.read(*path);
    if (!bytes) return {};
    return decode_state_db(*bytes);
}

void write_state_db(const StateDb& db, std::shared_ptr<Fs> fs) {
    auto path = normalize_vault_path(kStateDbPath);
    if (!path || !fs) return;
    auto key = disk_path_of(fs->root(), *path);
    queue_state_file_write(StateWriteJob{*path, encode_state_db(db), std::move(fs)}, std::move(key));
}

}  // namespace tavrik
