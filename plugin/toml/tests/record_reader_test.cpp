// The record reader as other plugin files use it: records that skip unknown keys, an
// enumeration field, and the array form's next-element readers.

#include "plugin/toml/record_reader.h"

#include <gtest/gtest.h>

#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/toml/parser.h"

using namespace tavrik;
using namespace tavrik::toml;

namespace {

// The elements of an array being read one after another.
struct ElementCursor {
    const Node* array = nullptr;
    std::size_t next = 0;
};

// The next element read by `reader`: none when no element is left, else the value or
// the error (taking the element's range when it has none).
template <typename T, typename F>
ReadResult<std::optional<T>> next_element(ElementCursor& cursor, F reader) {
    if (!cursor.array || cursor.next >= cursor.array->items.size()) return std::optional<T>{};
    const Node& item = cursor.array->items[cursor.next++];
    auto r = reader(item);
    if (!r) {
        ManifestReadError e = std::move(r).error();
        if (!e.range) e.range = item.range;
        return e;
    }
    return std::optional<T>(std::move(r).value());
}

// The array form's next-element readers: records read that form through `read_record`, so
// only these tests step through an array element by element.
ReadResult<std::optional<std::string>> next_text_element(ElementCursor& c) {
    return next_element<std::string>(c, read_text);
}
ReadResult<std::optional<std::string>> next_optional_text_element(ElementCursor& c) {
    return next_element<std::string>(c, read_text);
}
ReadResult<std::optional<std::vector<std::string>>> next_text_list_element(ElementCursor& c) {
    return next_element<std::vector<std::string>>(c, read_text_list);
}
ReadResult<std::optional<std::map<std::string, std::string>>> next_text_table_element(ElementCursor& c) {
    return next_element<std::map<std::string, std::string>>(c, read_text_table);
}
ReadResult<std::optional<std::pair<std::string, std::string>>> next_text_pair_element(ElementCursor& c) {
    return next_element<std::pair<std::string, std::string>>(c, read_text_pair);
}
ReadResult<std::optional<bool>> next_boolean_element(ElementCursor& c) {
    return next_element<bool>(c, read_bool);
}
ReadResult<std::optional<bool>> next_optional_boolean_element(ElementCursor& c) {
    return next_element<bool>(c, read_bool);
}
ReadResult<std::optional<double>> next_optional_float_element(ElementCursor& c) {
    return next_element<double>(c, read_f64);
}
ReadResult<std::optional<std::uint64_t>> next_optional_count_element(ElementCursor& c) {
    return next_element<std::uint64_t>(c, read_u64);
}
ReadResult<std::optional<Value>> next_optional_value_element(ElementCursor& c) {
    return next_element<Value>(c, deserialize_store_value);
}
ReadResult<std::optional<std::vector<RawOption>>> next_optional_option_list_element(ElementCursor& cursor) {
    return next_element<std::vector<RawOption>>(cursor, read_option_list);
}

struct Grant {
    std::string plugin;
    std::size_t level = 0;
    std::optional<std::uint64_t> count;
};

constexpr std::string_view kLevels[] = {"none", "read", "write"};

ReadResult<std::size_t> read_level(const Node& n) { return read_variant(n, kLevels); }

RecordSpec<Grant> grant_spec(bool skip_unknown) {
    return RecordSpec<Grant>{"Grant",
                             {
                                 field("plugin", &Grant::plugin, read_text, Presence::Required),
                                 field("level", &Grant::level, read_level),
                                 field("count", &Grant::count, read_u64),
                             },
                             skip_unknown};
}

Node doc(const std::string& text) {
    auto d = parse_toml(text);
    EXPECT_TRUE(d.ok()) << (d.ok() ? "" : d.error().message);
    return d.ok() ? std::move(d).value() : Node{};
}

}  // namespace

TEST(RecordReader, SkippingRecordsIgnoreUnknownKeys) {
    Node d = doc("plugin = \"a.b\"\nlevel = \"write\"\nfuture = { x = 1 }\n");
    auto skipping = read_record(d, grant_spec(true));
    ASSERT_TRUE(skipping.ok());
    EXPECT_EQ(skipping->plugin, "a.b");
    EXPECT_EQ(skipping->level, 2u);
    auto closed = read_record(d, grant_spec(false));
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().message, "unknown field `future`, expected one of `plugin`, `level`, `count`");
}

TEST(RecordReader, EnumerationsNameTheirVariants) {
    auto r = read_record(doc("plugin = \"a\"\nlevel = \"admin\"\n"), grant_spec(true));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "unknown variant `admin`, expected one of `none`, `read`, `write`");
    EXPECT_EQ(r.error().key_path, std::vector<std::string>{"level"});
    auto t = read_record(doc("plugin = \"a\"\nlevel = 1\n"), grant_spec(true));
    EXPECT_EQ(t.error().message, "invalid type: integer `1`, expected a string");
}

TEST(RecordReader, NextElementReaders) {
    Node d = doc("a = [\"x\", [\"l\"], {k = \"v\"}, [\"o\", \"c\", 9], true, 2, -1, 1.5, 1979-05-27]\n");
    ElementCursor c{&d.entries.at("a")};
    EXPECT_EQ(next_text_element(c).value(), "x");
    EXPECT_EQ(next_text_list_element(c).value(), (std::vector<std::string>{"l"}));
    EXPECT_EQ(next_text_table_element(c).value()->at("k"), "v");
    EXPECT_EQ(next_text_pair_element(c).value(), std::make_pair(std::string("o"), std::string("c")));
    EXPECT_EQ(next_boolean_element(c).value(), true);
    EXPECT_EQ(next_optional_float_element(c).value(), 2.0);
    auto negative = next_optional_count_element(c);
    ASSERT_FALSE(negative.ok());
    EXPECT_EQ(negative.error().message, "invalid value: integer `-1`, expected u64");
    EXPECT_EQ(next_optional_value_element(c).value(), Value(1.5));
    auto date = next_boolean_element(c);
    ASSERT_FALSE(date.ok());
    EXPECT_EQ(date.error().message, "invalid type: map, expected a boolean");
    EXPECT_EQ(next_text_element(c).value(), std::nullopt);  // no element left

    Node o = doc("a = [[{value = \"x\", label = \"X\"}, 2], \"y\", true]\n");
    ElementCursor oc{&o.entries.at("a")};
    auto options = next_optional_option_list_element(oc);
    ASSERT_TRUE(options.ok());
    ASSERT_EQ(options.value()->size(), 2u);
    EXPECT_EQ(next_optional_text_element(oc).value(), "y");
    EXPECT_EQ(next_optional_boolean_element(oc).value(), true);
}

TEST(RecordReader, StoreValuesStayWithinTheirDepth) {
    std::string deep = "v = ";
    for (int i = 0; i < 70; ++i) deep += "[";
    for (int i = 0; i < 70; ++i) deep += "]";
    Node d = doc(deep + "\n");
    auto r = deserialize_store_value(d.entries.at("v"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "recursion limit");
    auto big = deserialize_store_value(doc("v = 18446744073709551615\n").entries.at("v"));
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big.value(), Value(18446744073709551615.0));
}
