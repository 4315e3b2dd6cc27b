#include "fs/index_file.h"

#include <gtest/gtest.h>

#include "fs/prefix_varint.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

IndexSection section(std::uint64_t id, std::string bytes, bool may_keep_outside = false,
                     std::vector<std::string> texts = {}) {
    IndexSection s;
    s.id = id;
    s.version = id == 1 ? 3 : 1;
    s.bytes = std::move(bytes);
    s.may_keep_outside = may_keep_outside;
    for (const auto& t : texts) intern_string(s.strings, t);
    return s;
}

TEST(IndexFile, EmptyAndHeaderBytes) {
    auto encoded = encode_index({"/v", {}, {}, 131072});
    EXPECT_EQ(hex_encode(encoded.bytes), "7469647802" "022f76" "00");
    auto decoded = decode_index(encoded.bytes, "/v");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->records.empty());
    EXPECT_TRUE(decoded->blob.empty());
}

TEST(IndexFile, RoundTripWithStringTables) {
    IndexInput input{"this vault", {}, {}, 131072};
    input.sections.push_back(section(1, "note-bytes", false, {"tag", "red", "tag"}));
    input.sections.push_back(section(2, "sizes"));
    auto encoded = encode_index(input);
    EXPECT_TRUE(encoded.outside.empty());
    // The first body: count 2, "tag", "red", then its own bytes (5 + 10 bytes).
    auto decoded = decode_index(encoded.bytes, "this vault");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->records.size(), 2u);
    EXPECT_EQ(decoded->records[0].offset, 0u);
    EXPECT_EQ(decoded->records[0].length, 19u);
    EXPECT_EQ(decoded->records[1].offset, 19u);
    EXPECT_EQ(decoded->records[0].version, 3u);

    auto body = find_section(*decoded, 1);
    ASSERT_TRUE(body);
    std::size_t cursor = 0;
    auto texts = read_string_table(*body, cursor);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (std::vector<std::string_view>{"tag", "red"}));
    EXPECT_EQ(body->substr(cursor), "note-bytes");
    std::size_t c2 = 0;
    auto body2 = find_section(*decoded, 2);
    ASSERT_TRUE(body2);
    EXPECT_TRUE(read_string_table(*body2, c2)->empty());
    EXPECT_EQ(c2, 1u);
    EXPECT_EQ(body2->substr(c2), "sizes");
    EXPECT_FALSE(find_section(*decoded, 3));
}

TEST(IndexFile, InterningNumbers) {
    StringTable t;
    EXPECT_EQ(intern_string(t, "a"), 0u);
    EXPECT_EQ(intern_string(t, "b"), 1u);
    EXPECT_EQ(intern_string(t, "a"), 0u);
    EXPECT_EQ(t.texts.size(), 2u);
}

TEST(IndexFile, KeepingOutsideWithHysteresis) {
    // Body = 1 byte of table count + the bytes.
    struct Case {
        std::size_t body_size;
        bool may_keep_outside;
        bool was_outside;
        bool goes_outside;
    };
    const Case cases[] = {
        {131072, true, false, false}, {131073, true, false, true},  {65536, true, true, false},
        {65537, true, true, true},    {500000, false, false, false}, {500000, false, true, false},
    };
    for (const auto& c : cases) {
        IndexInput input{"/v", {}, {}, 131072};
        input.sections.push_back(section(3, std::string(c.body_size - 1, 'x'), c.may_keep_outside));
        if (c.was_outside) input.kept_outside_before.push_back(3);
        auto encoded = encode_index(std::move(input));
        EXPECT_EQ(encoded.outside.size(), c.goes_outside ? 1u : 0u) << c.body_size;
        auto decoded = decode_index(encoded.bytes, "/v");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->records[0].kept_outside, c.goes_outside);
        if (!c.goes_outside) {
            EXPECT_EQ(find_section(*decoded, 3)->size(), c.body_size);
            continue;
        }
        EXPECT_EQ(decoded->records[0].fourth, fnv1a64(encoded.outside[0].body));
        EXPECT_FALSE(find_section(*decoded, 3));  // not handed back yet
        // The digest a body must have comes only with the record's own length.
        std::string stale = encoded.outside[0].body;
        stale[5] = 'y';
        const std::optional<std::uint64_t> digest = outside_body_digest(*decoded, 3, stale.size());
        ASSERT_TRUE(digest);
        EXPECT_EQ(*digest, fnv1a64(encoded.outside[0].body));
        EXPECT_NE(*digest, fnv1a64(stale));
        EXPECT_FALSE(outside_body_digest(*decoded, 3, stale.size() + 1));
        EXPECT_FALSE(outside_body_digest(*decoded, 4, stale.size()));
        decoded->outside.push_back({3, encoded.outside[0].body});
        EXPECT_EQ(find_section(*decoded, 3)->size(), c.body_size);
    }
}

// A body an earlier file kept outside is named again by the next file with its record as it
// was, so the body file written then still reads, while the other sections are encoded anew. A
// section given again takes the record's place; a record of a body kept inside is no record of
// one outside.
TEST(IndexFile, ARecordKeptAsBeforeStillNamesTheBodyWrittenThen) {
    IndexInput first{"/v", {}, {}, 16};
    first.sections.push_back(section(1, "entries, large enough to go outside", true));
    first.sections.push_back(section(3, "filters, large enough to go outside", true, {"a"}));
    EncodedIndex written = encode_index(std::move(first));
    ASSERT_EQ(written.outside.size(), 2u);
    ASSERT_EQ(written.outside_records.size(), 2u);
    const IndexRecord filters = written.outside_records[1];
    EXPECT_EQ(filters.id, 3u);
    EXPECT_EQ(filters.fourth, fnv1a64(written.outside[1].body));
    EXPECT_EQ(filters.length, written.outside[1].body.size());

    IndexInput next{"/v", {}, {3, 1}, 16};
    next.sections.push_back(section(1, "entries changed since, still outside", true));
    next.sections.push_back(section(2, "sizes"));
    next.outside_as_before = {filters, IndexRecord{false, 0, 4, 1, 0, 9}};
    EncodedIndex again = encode_index(std::move(next));
    ASSERT_EQ(again.outside.size(), 2u);
    EXPECT_EQ(again.outside[1].id, 3u);
    EXPECT_TRUE(again.outside[1].body.empty()) << "not written again";
    ASSERT_EQ(again.outside_records.size(), 2u);
    EXPECT_EQ(again.outside_records[1].fourth, filters.fourth);

    std::optional<DecodedIndex> decoded = decode_index(again.bytes, "/v");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->records.size(), 3u);
    EXPECT_EQ(decoded->records[2].id, 3u);
    EXPECT_EQ(decoded->records[2].version, filters.version);
    const std::string& body = written.outside[1].body;
    ASSERT_EQ(outside_body_digest(*decoded, 3, body.size()), fnv1a64(body));
    decoded->outside.push_back({1, again.outside[0].body});
    decoded->outside.push_back({3, body});
    EXPECT_EQ(find_section(*decoded, 3), std::string_view(body));
    EXPECT_EQ(find_section(*decoded, 2)->substr(1), "sizes");

    IndexInput replaced{"/v", {}, {3}, 16};
    replaced.sections.push_back(section(3, "filters encoded anew this time", true));
    replaced.outside_as_before = {filters};
    EncodedIndex anew = encode_index(std::move(replaced));
    ASSERT_EQ(anew.outside.size(), 1u);
    EXPECT_FALSE(anew.outside[0].body.empty());
    EXPECT_EQ(decode_index(anew.bytes, "/v")->records.size(), 1u);
}

TEST(IndexFile, RefusedFiles) {
    IndexInput input{"/vault", {}, {}, 131072};
    input.sections.push_back(section(1, "a"));
    input.sections.push_back(section(2, "b"));
    input.sections.push_back(section(3, "c"));
    std::string good = encode_index(input).bytes;
    // Header "tidx" 02, root 06 "/vault", count 03, then three five-number records.
    std::string two_records = good.substr(0, 5 + 7 + 1 + 10);
    std::string wrong_version = good;
    wrong_version[4] = 0x01;
    struct Case {
        const char* name;
        std::string file;
        const char* root;
    };
    const Case cases[] = {
        {"five bytes", std::string("tidx\x02", 5), "/vault"},
        {"version 1", wrong_version, "/vault"},
        {"foreign", "hello world", "/vault"},
        {"root in other case", good, "/Vault"},
        {"record table cut", two_records, "/vault"},
        {"root cut", good.substr(0, 8), "/vault"},
    };
    for (const auto& c : cases) EXPECT_FALSE(decode_index(c.file, c.root)) << c.name;
    EXPECT_TRUE(decode_index(good, "/vault"));
}

TEST(IndexFile, DamagedBodiesAndTables) {
    // A record whose range lies past the blob area is absent; the others are still used.
    std::string file = "tidx\x02";
    file += std::string("\x01/", 2);
    encode_varint(file, 2);
    for (std::uint64_t n : {1, 3, 0, 0, 2}) encode_varint(file, n);
    for (std::uint64_t n : {2ull, 1ull, 0ull, 1ull, ~0ull}) encode_varint(file, n);
    file += std::string("\x00x", 2);
    auto decoded = decode_index(file, "/");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(find_section(*decoded, 1), std::string_view("\x00x", 2));
    EXPECT_FALSE(find_section(*decoded, 2));

    std::size_t cursor = 0;
    EXPECT_FALSE(read_string_table(std::string_view("\x02\x01" "a", 3), cursor));
    EXPECT_FALSE(read_string_table("", cursor));
    EXPECT_FALSE(read_string_table(std::string_view("\x03\x00\x00", 3), cursor));
    EXPECT_FALSE(read_string_table("\x01\x01\xff", cursor));
    EXPECT_EQ(cursor, 0u);
}

}  // namespace
}  // namespace tavrik
