#include "crdt/update_codec.h"

#include <gtest/gtest.h>

#include "crdt/lib0_codec.h"
#include "crdt/page_doc.h"

namespace tavrik::crdt {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Lib0Codec, IntegersAsLib0WritesThem) {
    struct Case {
        std::int64_t value;
        Bytes bytes;
    };
    const std::vector<Case> signed_cases = {
        {0, {0x00}}, {1, {0x01}}, {-1, {0x41}}, {63, {0x3F}}, {64, {0x80, 0x01}}, {-64, {0xC0, 0x01}},
        {8191, {0xBF, 0x7F}}, {8192, {0x80, 0x80, 0x01}},
    };
    for (const Case& c : signed_cases) {
        Lib0Writer w;
        w.var_int(c.value);
        EXPECT_EQ(w.bytes(), c.bytes) << c.value;
        Lib0Reader r(c.bytes);
        std::int64_t back = 0;
        EXPECT_TRUE(r.var_int(back) && r.at_end());
        EXPECT_EQ(back, c.value);
    }
    Lib0Writer w;
    w.var_uint(kMaxSafeInteger);
    Lib0Reader r(w.bytes());
    std::uint64_t n = 0;
    EXPECT_TRUE(r.var_uint(n));
    EXPECT_EQ(n, kMaxSafeInteger);
}

TEST(Lib0Codec, BoundedReads) {
    std::uint64_t n = 0;
    std::string_view s;
    const Bytes above_2_53 = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10};
    EXPECT_FALSE(Lib0Reader(above_2_53).var_uint(n));
    EXPECT_FALSE(Lib0Reader(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}).var_uint(n));
    EXPECT_FALSE(Lib0Reader(Bytes{0x80}).var_uint(n));
    EXPECT_FALSE(Lib0Reader(Bytes{5, 'a', 'b'}).var_string(s));
    EXPECT_FALSE(Lib0Reader(Bytes{2, 0xC3, 0x28}).var_string(s));
    EXPECT_FALSE(Lib0Reader(Bytes{3, 0xED, 0xA0, 0x80}).var_string(s));  // a surrogate
    std::int64_t i = 0;
    EXPECT_FALSE(Lib0Reader(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).var_int(i));
}

// One struct of client 5 at clock `clock` with the given body after the info byte.
Bytes one_struct(std::uint8_t info, const Bytes& body, std::uint64_t clock = 0, std::uint64_t client = 5) {
    Lib0Writer w;
    w.var_uint(1);
    w.var_uint(1);
    w.var_uint(client);
    w.var_uint(clock);
    w.u8(info);
    w.raw(body);
    w.var_uint(0);
    return w.take();
}

Bytes root_string(const std::string& text) {
    Lib0Writer w;
    w.var_uint(1);
    w.var_string("text");
    w.var_string(text);
    return w.take();
}

TEST(UpdateCodec, RefusesMalformedUpdates) {
    Bytes duplicate_client = {2, 1, 5, 0, 4, 1, 4, 't', 'e', 'x', 't', 1, 'a', 1, 5, 1, 4, 1, 4, 't', 'e', 'x', 't', 1,
                              'b', 0};
    Bytes big_clock = one_struct(0, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08}, kMaxSafeInteger - 10);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"nothing after the count", {1}},
        {"a count with no structs behind it", {0x80, 0x80, 0x80, 0x80, 0x01}},
        {"a struct count with nothing behind it", {1, 0xFF, 0xFF, 0x03, 5, 0}},
        {"a string past the end", one_struct(4, {1, 4, 't', 'e', 'x', 't', 50, 'a'})},
        {"an empty string", one_struct(4, {1, 4, 't', 'e', 'x', 't', 0})},
        {"a string that is not UTF-8", one_struct(4, {1, 4, 't', 'e', 'x', 't', 1, 0xFF})},
        {"a zero-length GC", one_struct(0, {0})},
        {"a zero-length deletion item", one_struct(1, {1, 4, 't', 'e', 'x', 't', 0})},
        {"an unknown content kind", one_struct(11, {1})},
        {"a parent tag other than 0 or 1", one_struct(4, {2, 1, 'a'})},
        {"an origin in its own client's future", one_struct(0x84, {5, 3, 1, 'a'})},
        {"a right origin at itself", one_struct(0x44, {5, 0, 1, 'a'})},
        {"a parent in its own client's future", one_struct(7, {0, 5, 0, 2})},
        {"an unknown type", one_struct(7, {1, 4, 't', 'e', 'x', 't', 7})},
        {"JSON that doesn't parse", one_struct(2, {1, 4, 't', 'e', 'x', 't', 1, 2, '{', '1'})},
        {"an embed that doesn't parse", one_struct(5, {1, 4, 't', 'e', 'x', 't', 1, 'x'})},
        {"an unknown any tag", one_struct(8, {1, 4, 't', 'e', 'x', 't', 1, 50})},
        {"a clock that overflows", big_clock},
        {"a deletion that overflows", {0, 1, 5, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 9}},
        {"a client's structs twice", duplicate_client},
        {"bytes after the end", {0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(decode_update(bytes).ok()) << name;
        PageDoc page = new_page_doc();
        replace_page_text(page, "kept");
        const Bytes before = page_snapshot(page);
        EXPECT_FALSE(import_update(page, bytes).ok()) << name;
        EXPECT_EQ(page_snapshot(page), before) << name;
    }
    // Deep nesting of any values is refused, not walked.
    Bytes deep = {1, 4, 't', 'e', 'x', 't', 1};
    for (int k = 0; k < 10000; ++k) deep.insert(deep.end(), {117, 1});
    deep.push_back(126);
    EXPECT_FALSE(decode_update(one_struct(8, deep)).ok());
    // The well-formed neighbours of the cases above decode.
    EXPECT_TRUE(decode_update(one_struct(4, root_string("a"))).ok());
    EXPECT_TRUE(decode_update(one_struct(0x84, {5, 2, 1, 'a'}, 3)).ok());
}

TEST(UpdateCodec, StateVectors) {
    EXPECT_EQ(encode_state_vector({}), (Bytes{0}));
    EXPECT_EQ(encode_state_vector({{1, 5}, {300, 2}}), (Bytes{2, 0xAC, 0x02, 2, 1, 5}));
    auto sv = decode_state_vector(Bytes{2, 0xAC, 0x02, 2, 1, 5});
    ASSERT_TRUE(sv.ok());
    EXPECT_EQ(*sv, (StateVector{{1, 5}, {300, 2}}));
    EXPECT_FALSE(decode_state_vector(Bytes{}).ok());
    EXPECT_FALSE(decode_state_vector(Bytes{1, 1}).ok());
    EXPECT_FALSE(decode_state_vector(Bytes{1, 1, 1, 0}).ok());
}

}  // namespace
}  // namespace tavrik::crdt
