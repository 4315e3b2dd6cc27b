#pragma once
// The index file container "index.tdx": a header naming the vault it belongs to, a table of
// section records, and the section bodies back to back. Each body starts with its table of
// interned texts. A large body may be kept outside the file, which then holds only its
// length and FNV-1a 64-bit digest.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrik {

struct StringTable {
    std::vector<std::string> texts;  // in the order first interned
    std::unordered_map<std::string, std::uint64_t> numbers;
};

// The text's number, interning it at the end when new.
std::uint64_t intern_string(StringTable& table, std::string_view text);

// Reads the table at cursor and moves cursor after it; none when damaged. The texts are
// views into body.
std::optional<std::vector<std::string_view>> read_string_table(std::string_view body, std::size_t& cursor);

struct IndexSection {
    std::string bytes;  // the section's own bytes
    StringTable strings;
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    bool may_keep_outside = false;
};

struct IndexRecord {
    bool kept_outside = false;
    std::uint64_t fourth = 0;  // the digest, or the offset, as read
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    std::uint64_t offset = 0;  // 0 for a body kept outside
    std::uint64_t length = 0;
};

struct IndexInput {
    std::string root;  // the vault root as text, or "this vault" for a vault without files on disk
    std::vector<IndexSection> sections;
    std::vector<std::uint64_t> kept_outside_before;
    std::uint64_t threshold = 131072;
    // Records of bodies an earlier file kept outside, written again as they are after the
    // sections (their body files stay valid); one whose id a section has is left out.
    std::vector<IndexRecord> outside_as_before;
};

struct OutsideBody {
    std::uint64_t id = 0;
    std::string body;
};

struct EncodedIndex {
    std::string bytes;
    // In section order, then those kept as before, whose body is empty (not written again).
    std::vector<OutsideBody> outside;
    std::vector<IndexRecord> outside_records;  // the file's record of each, in the same order
};

struct DecodedIndex {
    std::vector<IndexRecord> records;
    std::vector<OutsideBody> outside;  // filled by the caller (outside_body_digest)
    std::string_view blob;             // a view into the file bytes
};

EncodedIndex encode_index(IndexInput input);

// None unless the bytes are an index file of this format for exactly this root text.
std::optional<DecodedIndex> decode_index(std::string_view file, std::string_view expected_root);

// The digest (fnv1a64) a body kept outside for that id must have, when its record is kept
// outside and gives that length; none otherwise. The caller adds a body whose digest matches
// to `outside` (or checks it beside decoding the body, and lets go of what that decoded when
// it does not match).
std::optional<std::uint64_t> outside_body_digest(const DecodedIndex& index, std::uint64_t id, std::size_t length);

// The body of the first record with that id: a view into the blob area or an outside body.
std::optional<std::string_view> find_section(const DecodedIndex& index, std::uint64_t id);

}  // namespace tavrik
