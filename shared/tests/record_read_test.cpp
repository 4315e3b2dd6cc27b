#include "shared/record_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrik {
namespace {

enum class Shade { Light, Dark, Grey };
constexpr std::string_view kShadeNames[] = {"light", "dark", "grey"};

struct Inner {
    std::uint32_t width = 0;
};

struct Sample {
    std::string name;
    std::optional<std::string> about;
    std::uint64_t seq = 7;
    Shade shade = Shade::Light;
    std::vector<Inner> inner;
};

const RecordForm<Inner> kInnerForm{"Inner", {record_field("width", &Inner::width, json_u32)}};

const RecordForm<Sample> kSampleForm{
    "Sample",
    {
        record_field("name", &Sample::name, json_text),
        record_field("about", &Sample::about, json_text, FieldPresence::Optional),
        record_field("seq", &Sample::seq, json_u64, FieldPresence::Defaulted),
        record_field("shade", &Sample::shade, json_enum<Shade>(kShadeNames), FieldPresence::Defaulted),
        record_field(
            "inner", &Sample::inner,
            [](const JsonNode& n) { return read_list<Inner>(n, record_reader(kInnerForm)); },
            FieldPresence::Defaulted),
    }};

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(RecordRead, ReadsObjectsAndArraysByTheRules) {
    struct Case {
        std::string text;
        std::string error;  // empty: reads
        const char* name;
    };
    const Case cases[] = {
        {R"({"name":"a"})", "", "only the required key"},
        {R"({"zzz":[1,{"x":2}],"name":"a","zzz":3})", "", "unknown keys skipped, repeats too"},
        {R"({"name":"a","name":"b"})", "duplicate field `name`", "named key twice"},
        {R"({"about":"x"})", "missing field `name`", "missing required"},
        {R"({"name":"a","about":null})", "", "optional null is absent"},
        {R"({"name":"a","seq":null})", "invalid type: null, expected u64", "defaulted null refused"},
        {R"({"name":null})", "invalid type: null, expected a string", "required null refused"},
        {R"({"name":"a","seq":18446744073709551615})", "", "u64 top"},
        {R"({"name":"a","seq":18446744073709551616})",
         "invalid type: floating point `18446744073709551616`, expected u64", "u64 past the top"},
        {R"({"name":"a","seq":-1})", "invalid value: integer `-1`, expected u64", "negative"},
        {R"({"name":"a","seq":1.5})", "invalid type: floating point `1.5`, expected u64", "fraction"},
        {R"({"name":"a","seq":1e3})", "invalid type: floating point `1e3`, expected u64", "exponent"},
        {R"({"name":"a","inner":[{"width":4294967295}]})", "", "u32 top"},
        {R"({"name":"a","inner":[{"width":4294967296}]})",
         "invalid value: integer `4294967296`, expected u32", "u32 past the top"},
        {R"({"name":"a","shade":"dark"})", "", "enumeration string"},
        {R"({"name":"a","shade":{"grey":null}})", "", "enumeration as object"},
        {R"({"name":"a","shade":{"grey":1}})", "invalid type: map, expected a variant name",
         "enumeration object with a value"},
        {R"({"name":"a","shade":"Dark"})",
         "unknown variant `Dark`, expected one of `light`, `dark`, `grey`", "case matters"},
        {R"(["a"])", "", "array of the required value"},
        {R"(["a",null,3,"dark",[[5]]])", "", "array of every value, inner as array"},
        {R"([])", "invalid length 0, expected struct Sample with 5 elements", "array too short"},
        {R"(["a",null,3,"dark",[],1])", "invalid length 6, expected struct Sample with 5 elements",
         "array too long"},
        {R"("a")", "invalid type: string \"a\", expected struct Sample", "not a record"},
        {R"({"name":"a"} x)", "*", "text after the value"},
        {R"({"name":"a",})", "*", "malformed"},
        {"{\"name\":\"\xff\"}", "*", "not UTF-8"},
        {"{\"name\":\"a\",\"zzz\":" + nested(126) + "}", "", "127 levels"},
        {"{\"name\":\"a\",\"zzz\":" + nested(127) + "}",
         "recursion limit exceeded: arrays and objects nest 128 levels or more", "128 levels"},
    };
    for (const Case& c : cases) {
        Result<Sample> r = read_record_text(c.text, kSampleForm);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << c.name << ": " << (r ? "" : r.error());
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            if (c.error != "*") {
                EXPECT_EQ(r.error(), c.error) << c.name;
            }
        }
    }
}

TEST(RecordRead, KeepsTheValuesRead) {
    Result<Sample> a = read_record_text(
        R"({"inner":[{"width":3},[9]],"shade":"grey","name":"n","about":"x"})", kSampleForm);
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->name, "n");
    EXPECT_EQ(a->about, "x");
    EXPECT_EQ(a->seq, 7u);
    EXPECT_EQ(a->shade, Shade::Grey);
    ASSERT_EQ(a->inner.size(), 2u);
    EXPECT_EQ(a->inner[1].width, 9u);

    Result<JsonNode> tree = read_json_tree(R"({"k":1,"k":2})");
    ASSERT_TRUE(tree.ok());
    auto map = read_map<std::uint64_t>(*tree, json_u64);
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(map->at("k"), 2u) << "a repeated map key keeps its later value";
}

}  // namespace
}  // namespace tavrik
