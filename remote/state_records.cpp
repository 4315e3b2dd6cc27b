#include "remote/state_records.h"

#include <sodium.h>

#include "core/markdown/unicode_text.h"
#include "remote/json_write.h"
#include "shared/hex.h"
#include "shared/record_read.h"
#include "shared/utf8.h"

namespace tavrik::remote {
namespace {


using P = FieldPresence;

Result<std::vector<std::uint8_t>> byte_list(const JsonNode& n) { return read_list<std::uint8_t>(n, json_u8); }

Result<std::array<std::uint32_t, 2>> picture_size(const JsonNode& n) {
    if (!n.is_array()) return json_type_error(n, "a tuple of size 2");
    if (n.items.size() != 2)
        return make_error("invalid length " + std::to_string(n.items.size()) + ", expected a tuple of size 2");
    std::array<std::uint32_t, 2> out{};
    for (std::size_t i = 0; i < 2; ++i) {
        Result<std::uint32_t> v = json_u32(n.items[i]);
        if (!v) return std::move(v).take_error();
        out[i] = *v;
    }
    return out;
}

const RecordForm<Local> kLocalForm{
    "Local",
    {
        record_field("parent", &Local::parent, json_text, P::Optional),
        record_field("name", &Local::name, json_text),
        record_field("kind", &Local::kind, json_enum<NodeKind>(kKindNames)),
        record_field("hash", &Local::hash, json_text, P::Optional),
        record_field("base", &Local::base, json_text, P::Optional),
        record_field("theirs", &Local::theirs, json_text, P::Optional),
        record_field("on_server", &Local::on_server, json_bool, P::Defaulted),
        record_field("moved", &Local::moved, json_bool, P::Defaulted),
        record_field("edited", &Local::edited, json_bool, P::Defaulted),
        record_field("gone", &Local::gone, json_bool, P::Defaulted),
        record_field("pushed", &Local::pushed, byte_list, P::Defaulted),
        record_field("stuck", &Local::stuck, json_bool, P::Defaulted),
        record_field("size", &Local::size, picture_size, P::Optional),
        record_field("seen", &Local::seen, byte_list, P::Defaulted),
        record_field("seen_hash", &Local::seen_hash, json_text, P::Optional),
        record_field("text_hash", &Local::text_hash, json_text, P::Optional),
    }};

// One value of `nodes`.
Result<Local> read_local_json(const JsonNode& n) { return read_record(n, kLocalForm); }

Result<std::map<std::string, Local>> local_map(const JsonNode& n) { return read_map<Local>(n, read_local_json); }

const RecordForm<Saved> kSavedForm{"Saved",
                                   {
                                       record_field("seq", &Saved::seq, json_u64),
                                       record_field("role", &Saved::role, json_enum<Role>(kRoleNames), P::Optional),
                                       record_field("nodes", &Saved::nodes, local_map),
                                   }};

const RecordForm<Remote> kRemoteForm{"Remote",
                                     {
                                         record_field("server", &Remote::server, json_text),
                                         record_field("vault", &Remote::vault, json_text),
                                         record_field("name", &Remote::name, json_text),
                                         record_field("user", &Remote::user, json_text),
                                     }};

void append_bytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
    out += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(bytes[i]);
    }
    out += ']';
}

void append_flag(std::string& out, std::string_view key, bool value) {
    append_key(out, key);
    out += value ? "true" : "false";
}

bool is_ascii_alnum(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <typename Keep>
std::string clean_chars(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_utf8(text, i);
        if (keep(c)) {
            append_utf8(out, c);
        } else {
            out += '_';
        }
    }
    return out;
}

}  // namespace

bool is_pending(const Local& l) { return !l.stuck && (!l.on_server || l.gone || l.moved || l.edited); }

void offer_as_new(Local& local) {
    local.on_server = false;
    local.pushed.clear();
    local.base.reset();
    local.theirs.reset();
    local.seen.clear();
    local.seen_hash.reset();
    local.stuck = false;
    local.moved = false;
    local.edited = local.kind != NodeKind::Folder;
}

Result<Remote> read_remote_json(std::string_view text) { return read_record_text(text, kRemoteForm); }

std::string write_remote_json(const Remote& r) {
    std::string out = "{\n  ";
    const std::pair<std::string_view, const std::string*> lines[] = {
        {"server", &r.server}, {"vault", &r.vault}, {"name", &r.name}, {"user", &r.user}};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        if (i > 0) out += ",\n  ";
        append_json_string(out, lines[i].first);
        out += ": ";
        append_json_string(out, *lines[i].second);
    }
    return out + "\n}";
}

Result<Saved> read_saved_json(std::string_view text) { return read_record_text(text, kSavedForm); }

void write_local_json(std::string& out, const Local& l) {
    out += '{';
    if (l.parent) append_text_member(out, "parent", *l.parent, false);
    append_text_member(out, "name", l.name, l.parent.has_value());
    append_text_member(out, "kind", node_kind_text(l.kind));
    if (l.hash) append_text_member(out, "hash", *l.hash);
    if (l.base) append_text_member(out, "base", *l.base);
    if (l.theirs) append_text_member(out, "theirs", *l.theirs);
    append_flag(out, "on_server", l.on_server);
    append_flag(out, "moved", l.moved);
    append_flag(out, "edited", l.edited);
    append_flag(out, "gone", l.gone);
    if (!l.pushed.empty()) {
        append_key(out, "pushed");
        append_bytes(out, l.pushed);
    }
    if (l.stuck) append_flag(out, "stuck", true);
    if (l.size) {
        append_key(out, "size");
        out += '[' + std::to_string((*l.size)[0]) + ',' + std::to_string((*l.size)[1]) + ']';
    }
    if (!l.seen.empty()) {
        append_key(out, "seen");
        append_bytes(out, l.seen);
    }
    if (l.seen_hash) append_text_member(out, "seen_hash", *l.seen_hash);
    if (l.text_hash) append_text_member(out, "text_hash", *l.text_hash);
    out += '}';
}

std::string write_saved_json(const Saved& s) {
    std::string out = "{\"seq\":" + std::to_string(s.seq) + ",\"role\":";
    if (s.role) {
        append_json_string(out, role_name(*s.role));
    } else {
        out += "null";
    }
    out += ",\"nodes\":{";
    bool first = true;
    for (const auto& [id, local] : s.nodes) {
        append_key(out, id, !first);
        first = false;
        write_local_json(out, local);
    }
    return out + "}}";
}

namespace {

constexpr std::size_t kLongestChain = 513;

const Local* record_of(const Saved& saved, const std::string& id) {
    auto it = saved.nodes.find(id);
    return it == saved.nodes.end() ? nullptr : &it->second;
}

}  // namespace

std::size_t node_depth(const Saved& saved, const std::string& id) {
    std::size_t depth = 0;
    for (const Local* at = record_of(saved, id); at && at->parent && depth < kLongestChain; ++depth)
        at = record_of(saved, *at->parent);
    return depth;
}

bool is_below(const Saved& saved, const std::string& id, const std::string& ancestor) {
    const Local* at = record_of(saved, id);
    for (std::size_t steps = 0; at && at->parent && steps < kLongestChain; ++steps) {
        if (*at->parent == ancestor) return true;
        at = record_of(saved, *at->parent);
    }
    return false;
}

bool is_within_unmoved(const Saved& saved, const std::string& id, const std::string& ancestor) {
    std::string current = id;
    for (std::size_t steps = 0; steps < kLongestChain - 1; ++steps) {
        if (current == ancestor) return true;
        const Local* at = record_of(saved, current);
        if (!at || at->moved || !at->parent) return false;
        current = *at->parent;
    }
    return false;
}

bool is_usable_vault_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!is_ascii_alnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::string clean_host_name(std::string_view host) {
    return clean_chars(host, [](char32_t c) { return is_ascii_alnum(c) || c == '.' || c == '-' || c == '_'; });
}

std::string clean_folder_name(std::string_view name) {
    static constexpr std::u32string_view kKept = U" -_().,'&";
    return clean_chars(name, [](char32_t c) {
        return mdtext::is_alphabetic(c) || mdtext::is_numeric(c) || kKept.find(c) != std::u32string_view::npos;
    });
}

std::string new_node_id() {
    std::array<std::uint8_t, 12> bytes;
    randombytes_buf(bytes.data(), bytes.size());
    return hex_encode(bytes);
}

}  // namespace tavrik::remote
