#include "plugin/toml/parser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugin/toml/number_literal.h"

using namespace tavrik;
using namespace tavrik::toml;

namespace {

struct Fault {
    std::string message;
    std::string covered;
};

Fault fault_of(const std::string& text) {
    auto doc = parse_toml(text);
    if (doc.ok()) {
        ADD_FAILURE() << "read: " << text;
        return {};
    }
    const auto& e = doc.error();
    std::string covered;
    if (e.range) covered = text.substr(e.range->start.value, e.range->end.value - e.range->start.value);
    return {e.message, covered};
}

const Node& at(const Node& table, std::initializer_list<std::string> path) {
    const Node* n = &table;
    for (const auto& k : path) n = &n->entries.at(k);
    return *n;
}

}  // namespace

TEST(TomlParser, DocumentFaults) {
    struct Row { std::string text, message, covered; };
    const Row rows[] = {
        {"a = 1\r\n b = 2\r", "carriage return must be followed by newline", "\r"},
        {"a = \"x\xff\"", "invalid UTF-8", "\xff"},
        {"# bell \x07\n", "invalid comment character", "\x07"},
        {"a = 1\na = 2\n", "duplicate key", "a"},
        {"[t]\n[t]\n", "duplicate key", "t"},
        {"a.b = 1\n[a]\n", "duplicate key", "a"},
        {"[a.b]\n[a]\nb.c = 1\n", "duplicate key", "b"},
        {"a = {x = 1}\na.y = 2\n", "cannot extend value of type inline table with a dotted key", "a"},
        {"a = {x = 1}\n[a.y]\n", "duplicate key", "a"},
        {"a = [1]\na.y = 2\n", "cannot extend value of type array with a dotted key", "a"},
        {"a = [1]\n[[a]]\n", "duplicate key", "a"},
        // Quoted keys compare by their decoded names.
        {"ab = 1\n\"a\\u0062\" = 2\n", "duplicate key", "\"a\\u0062\""},
        {"'ab' = 1\n\"ab\" = 2\n", "duplicate key", "\"ab\""},
        {"[\"t\\u0031\"]\n[t1]\n", "duplicate key", "t1"},
        {"a = 01\n", "unexpected leading zero", "01"},
        {"a = 0X1F\n", "radix must be lowercase", "0X1F"},
        {"a = +0x1F\n", "integers with a radix cannot be signed", "+0x1F"},
        {"a = 1__0\n", "`_` may only go between digits", "1__0"},
        {"a = _1\n", "invalid value, expected string, integer, float, boolean, date-time, array, inline table", "_"},
        {"a = 0b102\n", "invalid binary number", "0b102"},
        {"a = ++1\n", "redundant numeric sign", "++1"},
        {"a = 1.\n", "invalid fraction", "1."},
        {"a = 1e\n", "invalid exponent", "1e"},
        {"a = 2020-02-30\n", "invalid date-time", "2020-02-30"},
        {"a = 2021-02-29\n", "invalid date-time", "2021-02-29"},
        {"a = 24:00:00\n", "invalid date-time", "24:00:00"},
        {"a = 07:32:00.\n", "invalid date-time", "07:32:00."},
        {"a = 07:32Z\n", "invalid date-time", "07:32Z"},
        {"a = [1, 2\n", "unclosed array, expected `]`", "[1, 2\n"},
        {"a = [1 2]\n", "missing comma between array elements, expected `,`, `]`", "2"},
        {"a = [1,,2]\n", "extra comma in array", ","},
        {"a = {x = 1,, }\n", "extra comma in inline table", ","},
        {"a = {x = 1 y = 2}\n", "missing comma between key-value pairs, expected `,`, `}`", "y"},
        {"a = {x\n= 1}\n", "missing assignment between key-value pairs, expected `=`", "\n"},
        {"\"\"\"k\"\"\" = 1\n", "keys cannot be multi-line basic strings", "\"\"\""},
        {"'''k''' = 1\n", "keys cannot be multi-line literal strings", "'''"},
        {"= 1\n", "unquoted keys cannot be empty", "="},
        {"ключ = 1\n", "invalid unquoted key", "\xD0"},
        {"a\n", "key with no value, expected `=`", "\n"},
        {"a =\n", "missing value", "\n"},
        {"a = 1 b = 2\n", "unexpected content, expected newline, `#`", "b"},
        {"a = tru\n", "invalid boolean, expected `true`, `false`", "tru"},
        {"a = hello\n", "string values must be quoted, expected literal string", "hello"},
        {"a = \"x\n", "invalid basic string, expected `\"`", "\"x"},
        {"a = \"\\q\"\n", "invalid value, expected `b`, `f`, `n`, `r`, `t`, `e`, `x`, `u`, `U`, `\\`, `\"`", "\\q"},
        {"a = \"\\u12\"\n", "too few unicode value digits", "\\u12"},
        {"a = \"\\uD800\"\n", "invalid value", "\\uD800"},
        {"a = \"\"\"x\"\"\"\"\"\"\n", "invalid multi-line basic string", "\"\"\"\"\"\""},
        {"a = '\x01'\n", "invalid literal string", "\x01"},
        {"[a\n", "unclosed table, expected `]`", "\n"},
        {"[[a]\n", "unclosed array table, expected `]]`", "]"},
    };
    for (const auto& r : rows) {
        Fault f = fault_of(r.text);
        EXPECT_EQ(f.message, r.message) << r.text;
        EXPECT_EQ(f.covered, r.covered) << r.text;
    }
}

TEST(TomlParser, TomlOneOneAdditions) {
    auto doc = parse_toml(
        "e = \"\\e\\x41\\xe9\"\nt = 07:32\ndt = 1979-05-27 07:32\n"
        "point = {\n  x = 1, # first\n  y = 2,\n}\n");
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    EXPECT_EQ(at(doc.value(), {"e"}).text, "\x1b" "A\xC3\xA9");
    EXPECT_EQ(at(doc.value(), {"t"}).text, "07:32:00");
    EXPECT_EQ(at(doc.value(), {"dt"}).text, "1979-05-27T07:32:00");
    EXPECT_EQ(at(doc.value(), {"point", "y"}).text, "2");
}

// Headers in a row that share leading keys reach the same tables again, but a key that names
// an array of tables reaches its latest element, and what the keys reached may still refuse.
TEST(TomlParser, HeadersSharingLeadingKeys) {
    auto doc = parse_toml(
        "[c.d.e]\nv = 1\n[c.d.f]\nv = 2\n[c.g]\n[[a]]\n[a.b]\nx = 1\n[[a]]\n[a.b]\nx = 2\n"
        "[[p.q]]\nn = 1\n[[p.q]]\nn = 2\n[p.r.s]\n[p.q.t]\nm = 3\n");
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    const Node& root = doc.value();
    EXPECT_EQ(at(root, {"c", "d", "e", "v"}).text, "1");
    EXPECT_EQ(at(root, {"c", "d", "f", "v"}).text, "2");
    EXPECT_TRUE(at(root, {"c", "g"}).is_table());
    ASSERT_EQ(at(root, {"a"}).items.size(), 2u);
    EXPECT_EQ(at(at(root, {"a"}).items[0], {"b", "x"}).text, "1");
    EXPECT_EQ(at(at(root, {"a"}).items[1], {"b", "x"}).text, "2");
    const Node& q = at(root, {"p", "q"});
    ASSERT_EQ(q.items.size(), 2u);
    EXPECT_FALSE(q.items[0].entries.count("t"));
    EXPECT_EQ(at(q.items[1], {"t", "m"}).text, "3");
    EXPECT_TRUE(at(root, {"p", "r", "s"}).is_table());

    EXPECT_EQ(fault_of("[x.y.z]\n[x.y]\nz = 1\n").message, "duplicate key");
    EXPECT_EQ(fault_of("[x.y.z]\n[x]\ny = 1\n").message, "duplicate key");
    EXPECT_EQ(fault_of("[x]\ny = {k = 1}\n[x.w]\n[x.y.z]\n").message, "duplicate key");
}

TEST(TomlParser, RangesOfKeysValuesAndTables) {
    std::string text = "\xEF\xBB\xBF" "a = \"é\"\n[t.u]\n'k' = [1, { x = 2 }]\n[[arr]]\nz = 0x1F\n";
    auto doc = parse_toml(text);
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    auto cover = [&](ByteRange r) { return text.substr(r.start.value, r.end.value - r.start.value); };
    const Node& root = doc.value();
    EXPECT_EQ(root.range, (ByteRange{ByteIdx(0), ByteIdx(0)}));
    EXPECT_EQ(cover(at(root, {"a"}).range), "\"é\"");
    EXPECT_EQ(cover(at(root, {"a"}).key_range), "a");
    EXPECT_EQ(cover(at(root, {"t", "u"}).range), "[t.u]");
    EXPECT_EQ(cover(at(root, {"t", "u", "k"}).key_range), "'k'");
    EXPECT_EQ(cover(at(root, {"t", "u", "k"}).range), "[1, { x = 2 }]");
    EXPECT_EQ(cover(at(root, {"t", "u", "k"}).items[1].range), "{ x = 2 }");
    EXPECT_EQ(cover(at(root, {"arr"}).items[0].range), "[[arr]]");
    EXPECT_EQ(cover(at(root, {"arr"}).items[0].entries.at("z").range), "0x1F");
    EXPECT_EQ(integer_decimal(*convert_integer("0x1F")), "31");
}

TEST(TomlParser, QuotedKeysReadAsTheirDecodedNames) {
    auto doc = parse_toml("\"a\\tb\" = 1\n'c\\d' = 2\n\"\" = 3\n[\"x.y\".\"\\u00e9\"]\nk = 4\n");
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    const Node& root = doc.value();
    EXPECT_EQ(at(root, {"a\tb"}).text, "1");
    EXPECT_EQ(at(root, {"c\\d"}).text, "2");
    EXPECT_EQ(at(root, {""}).text, "3");
    EXPECT_EQ(at(root, {"x.y", "\xc3\xa9", "k"}).text, "4");
    EXPECT_EQ(root.entries.size(), 4u);
}

TEST(TomlParser, NumberConversions) {
    struct Row { const char* literal; const char* decimal; IntegerWidth width; };
    const Row rows[] = {
        {"9223372036854775807", "9223372036854775807", IntegerWidth::I64},
        {"-9223372036854775808", "-9223372036854775808", IntegerWidth::I64},
        {"9223372036854775808", "9223372036854775808", IntegerWidth::U64},
        {"18446744073709551616", "18446744073709551616", IntegerWidth::I128},
        {"-9223372036854775809", "-9223372036854775809", IntegerWidth::I128},
        {"170141183460469231731687303715884105728", "170141183460469231731687303715884105728", IntegerWidth::U128},
        {"0o777", "511", IntegerWidth::I64},
        {"0b1_0", "2", IntegerWidth::I64},
        {"-0", "0", IntegerWidth::I64},
        {"340282366920938463463374607431768211455", "340282366920938463463374607431768211455", IntegerWidth::U128},
        {"-170141183460469231731687303715884105728", "-170141183460469231731687303715884105728", IntegerWidth::I128},
        {"0xffff_ffff_ffff_ffff_ffff_ffff_ffff_ffff", "340282366920938463463374607431768211455", IntegerWidth::U128},
        {"0o3777777777777777777777777777777777777777777", "340282366920938463463374607431768211455", IntegerWidth::U128},
    };
    for (const auto& r : rows) {
        auto v = convert_integer(r.literal);
        ASSERT_TRUE(v) << r.literal;
        EXPECT_EQ(integer_decimal(*v), r.decimal);
        EXPECT_EQ(v->width, r.width) << r.literal;
    }
    EXPECT_FALSE(convert_integer("340282366920938463463374607431768211456"));
    EXPECT_FALSE(convert_integer("-170141183460469231731687303715884105729"));
    EXPECT_FALSE(convert_integer("0x1_0000_0000_0000_0000_0000_0000_0000_0000"));
    EXPECT_FALSE(convert_integer("0o4000000000000000000000000000000000000000000"));
    EXPECT_EQ(convert_float("0.3333333333333333"), 1.0 / 3.0);
    EXPECT_EQ(convert_float("-1_2.5"), -12.5);
    EXPECT_FALSE(convert_float("1e400"));
    EXPECT_FALSE(convert_float("-1.7976931348623159e308"));
    EXPECT_EQ(convert_float("1e-400"), 0.0);
    EXPECT_EQ(convert_float("1_0.5e1"), 105.0);
    EXPECT_TRUE(std::isinf(*convert_float("-inf")));
}
