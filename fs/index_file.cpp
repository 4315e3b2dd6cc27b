#include "fs/index_file.h"

#include <algorithm>

#include "fs/prefix_varint.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::string_view kIndexMagic{"tidx\x02", 5};

}  // namespace

std::uint64_t intern_string(StringTable& table, std::string_view text) {
    std::string key(text);
    if (auto it = table.numbers.find(key); it != table.numbers.end()) return it->second;
    std::uint64_t number = table.texts.size();
    table.texts.push_back(key);
    table.numbers.emplace(std::move(key), number);
    return number;
}

std::optional<std::vector<std::string_view>> read_string_table(std::string_view body, std::size_t& cursor) {
    auto count = decode_varint(body, cursor);
    if (!count) return std::nullopt;
    std::size_t pos = count->end;
    std::vector<std::string_view> texts;
    // Every text takes at least one byte, so the count never reserves more than is there.
    texts.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count->value, body.size() - pos)));
    for (std::uint64_t i = 0; i < count->value; ++i) {
        auto text = decode_prefixed(body, pos);
        if (!text || !is_utf8(text->bytes)) return std::nullopt;
        texts.push_back(text->bytes);
        pos = text->end;
    }
    cursor = pos;
    return texts;
}

EncodedIndex encode_index(IndexInput input) {
    EncodedIndex out;
    std::string table;
    std::string blob;
    std::erase_if(input.outside_as_before, [&input](const IndexRecord& record) {
        return !record.kept_outside ||
               std::any_of(input.sections.begin(), input.sections.end(),
                           [&record](const IndexSection& section) { return section.id == record.id; });
    });
    encode_varint(table, input.sections.size() + input.outside_as_before.size());
    for (auto& section : input.sections) {
        std::string body;
        body.reserve(section.bytes.size() + 64);
        encode_varint(body, section.strings.texts.size());
        for (const auto& text : section.strings.texts) encode_prefixed(body, text);
        body += section.bytes;
        section.bytes = {};

        bool outside = false;
        if (section.may_keep_outside) {
            bool was_outside = std::find(input.kept_outside_before.begin(), input.kept_outside_before.end(),
                                         section.id) != input.kept_outside_before.end();
            std::uint64_t limit = was_outside ? input.threshold >> 1 : input.threshold;
            outside = body.size() > limit;
        }
        encode_varint(table, section.id);
        encode_varint(table, section.version);
        if (outside) {
            const std::uint64_t digest = fnv1a64(body);
            encode_varint(table, 1);
            encode_varint(table, digest);
            encode_varint(table, body.size());
            out.outside_records.push_back({true, digest, section.id, section.version, 0, body.size()});
            out.outside.push_back({section.id, std::move(body)});
        } else {
            encode_varint(table, 0);
            encode_varint(table, blob.size());
            encode_varint(table, body.size());
            blob += body;
        }
    }
    for (const IndexRecord& record : input.outside_as_before) {
        encode_varint(table, record.id);
        encode_varint(table, record.version);
        encode_varint(table, 1);
        encode_varint(table, record.fourth);
        encode_varint(table, record.length);
        out.outside_records.push_back(record);
        out.outside.push_back({record.id, {}});
    }
    out.bytes.reserve(kIndexMagic.size() + 10 + input.root.size() + table.size() + blob.size());
    out.bytes += kIndexMagic;
    encode_prefixed(out.bytes, input.root);
    out.bytes += table;
    out.bytes += blob;
    return out;
}

std::optional<DecodedIndex> decode_index(std::string_view file, std::string_view expected_root) {
    if (file.size() < 6 || file.substr(0, 5) != kIndexMagic) return std::nullopt;
    auto root = decode_prefixed(file, 5);
    if (!root || !is_utf8(root->bytes) || root->bytes != expected_root) return std::nullopt;
    auto count = decode_varint(file, root->end);
    if (!count) return std::nullopt;
    std::size_t pos = count->end;
    DecodedIndex out;
    for (std::uint64_t i = 0; i < count->value; ++i) {
        std::uint64_t n[5];
        for (auto& v : n) {
            auto num = decode_varint(file, pos);
            if (!num) return std::nullopt;
            v = num->value;
            pos = num->end;
        }
        IndexRecord record;
        record.id = n[0];
        record.version = n[1];
        record.kept_outside = n[2] != 0;
        record.fourth = n[3];
        record.offset = record.kept_outside ? 0 : n[3];
        record.length = n[4];
        out.records.push_back(record);
    }
    out.blob = file.substr(pos);
    return out;
}

std::optional<std::uint64_t> outside_body_digest(const DecodedIndex& index, std::uint64_t id, std::size_t length) {
    for (const auto& record : index.records) {
        if (record.id != id) continue;
        if (!record.kept_outside || record.length != length) return std::nullopt;
        return record.fourth;
    }
    return std::nullopt;
}


std::optional<std::string_view> find_section(const DecodedIndex& index, std::uint64_t id) {
    for (const auto& record : index.records) {
        if (record.id != id) continue;
        if (record.kept_outside) {
            for (const auto& body : index.outside)
                if (body.id == id) return std::string_view(body.body);
            return std::nullopt;
        }
        if (record.offset > index.blob.size() || record.length > index.blob.size() - record.offset)
            return std::nullopt;
        return index.blob.substr(record.offset, record.length);
    }
    return std::nullopt;
}

}  // namespace tavrik
