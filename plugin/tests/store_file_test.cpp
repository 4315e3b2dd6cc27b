#include "plugin/store_file.h"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/tests/record_test_util.h"

using namespace tavrik;
using tavrik::record_test::random_store;
using tavrik::record_test::read_data;

namespace {

Store parsed_store(const std::string& text) {
    auto s = parse_store(text);
    EXPECT_TRUE(s.ok()) << text << (s.ok() ? "" : s.error());
    return s ? *s : Store{};
}

std::string written(const Store& s) {
    auto t = store_text(s);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error());
    return t ? *t : "";
}

// NaN is never equal to itself; compare through the written text instead.
Store full_store() {
    Store s;
    s.version = "1.0.0";
    s.secrets = {"token", "api"};
    s.settings["theme"] = Value("dark");
    s.settings["size"] = Value(12);
    s.settings["ratio"] = Value(std::numeric_limits<double>::quiet_NaN());
    s.data["a.b"] = Value(1);
    s.data["b"] = Value(1.0);
    s.data["list"] = Value(ValueList{});
    s.data["mixed"] = Value(ValueList{Value(ValueMap{{"k", Value(1)}}), Value(2), Value("s")});
    s.data["when"] = Value("1979-05-27T07:32:00Z");
    s.data["colors"] = Value(ValueMap{{"bg", Value("#000")}, {"deep", Value(ValueMap{{"x", Value(true)}})}});
    s.data["empty"] = Value(ValueMap{});
    s.data["items"] = Value(ValueList{
        Value(ValueMap{{"name", Value("one")}, {"tags", Value(ValueList{Value("x")})}}),
        Value(ValueMap{{"name", Value("two")}, {"extra", Value(ValueMap{{"k", Value(1)}})}}),
    });
    return s;
}

}  // namespace

TEST(StoreFile, WritesNestedTablesArraysOfTablesAndMixedListsByteForByte) {
    const std::string fixture = read_data("store_full.toml");
    EXPECT_EQ(written(full_store()), fixture);
    Store back = parsed_store(fixture);
    EXPECT_TRUE(std::isnan(*back.settings.at("ratio").as_float()));
    EXPECT_EQ(written(back), fixture);
    back.settings.erase("ratio");
    Store expected = full_store();
    expected.settings.erase("ratio");
    EXPECT_EQ(back, expected);
}

TEST(StoreFile, EmptyTextIsAnEmptyStore) {
    EXPECT_EQ(parsed_store(""), Store{});
    EXPECT_EQ(written(Store{}), "version = \"\"\nsecrets = []\n");
    EXPECT_EQ(parsed_store(written(Store{})), Store{});
}

TEST(StoreFile, ReadsEachTomlValueAsTheFirstKindThatTakesIt) {
    Store s = parsed_store(
        "other = 1\nsecrets = [\"b\", \"a\", \"a\"]\n[data]\ni = 1\nf = 1.0\nl = [1, \"s\", true]\n"
        "t = { x = 1 }\nd = 1979-05-27\nn = -inf\n[[data.rows]]\nk = 1\n");
    EXPECT_EQ(s.secrets, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(s.data.at("i"), Value(1));
    EXPECT_EQ(s.data.at("f"), Value(1.0));
    EXPECT_EQ(s.data.at("l"), Value(ValueList{Value(1), Value("s"), Value(true)}));
    EXPECT_EQ(s.data.at("t"), Value(ValueMap{{"x", Value(1)}}));
    // A date-time typed by hand is kept as its text; it is written back as a string.
    EXPECT_EQ(s.data.at("d"), Value("1979-05-27"));
    EXPECT_EQ(s.data.at("n"), Value(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(s.data.at("rows"), Value(ValueList{Value(ValueMap{{"k", Value(1)}})}));
    std::string text = written(s);
    EXPECT_NE(text.find("secrets = [\"a\", \"b\"]\n"), std::string::npos);
    EXPECT_NE(text.find("f = 1.0\n"), std::string::npos);
    EXPECT_EQ(text.find("other"), std::string::npos);
    EXPECT_EQ(parsed_store(text), s);
}

TEST(StoreFile, InlineEntriesComeBeforeSubTablesSoNoneMovesIntoThem) {
    Store s;
    s.data["a"] = Value(ValueMap{{"x", Value(1)}});
    s.data["b"] = Value(1);
    s.data["c"] = Value(ValueList{Value(ValueMap{{"y", Value(2)}})});
    s.data["d"] = Value("after the array of tables");
    std::string text = written(s);
    EXPECT_EQ(text, "version = \"\"\nsecrets = []\n\n[data]\nb = 1\nd = \"after the array of tables\"\n\n[data.a]\nx = 1\n\n"
                    "[[data.c]]\ny = 2\n");
    EXPECT_EQ(parsed_store(text), s);
}

TEST(StoreFile, AKeyWithAFullStopStaysOneKey) {
    Store s;
    s.data["a.b"] = Value(1);
    s.data["obj"] = Value(ValueMap{{"c.d", Value(ValueMap{{"", Value(ValueList{Value(ValueMap{}), Value(1)})}})}});
    std::string text = written(s);
    EXPECT_NE(text.find("\"a.b\" = 1\n"), std::string::npos);
    EXPECT_NE(text.find("[data.obj.\"c.d\"]\n\"\" = [{}, 1]\n"), std::string::npos) << text;
    Store back = parsed_store(text);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.data.count("a"), 0u);
}

TEST(StoreFile, RefusalsGiveTheMessageWithoutAPosition) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"version = 1\n", "invalid type: integer `1`, expected a string"},
        {"secrets = \"a\"\n", "invalid type: string \"a\", expected a sequence"},
        {"secrets = [1]\n", "invalid type: integer `1`, expected a string"},
        {"settings = 1\n", "invalid type: integer `1`, expected a map"},
        {"[data]\nbig = 9223372036854775808\n", "data did not match any variant of untagged enum Value"},
        {"[data]\nbig = 18446744073709551616\n", "invalid type: integer `18446744073709551616` as i128, expected any value"},
        {"[data]\nbig = 340282366920938463463374607431768211455\n",
         "invalid type: integer `340282366920938463463374607431768211455` as u128, expected any value"},
        {"[data]\nbig = [340282366920938463463374607431768211456]\n", "integer number overflowed"},
        {"[data]\nhuge = 1e400\n", "floating-point number overflowed"},
    };
    for (const auto& c : cases) {
        auto s = parse_store(c.text);
        ASSERT_FALSE(s.ok()) << c.text;
        EXPECT_EQ(s.error(), c.message) << c.text;
    }
    auto syntax = parse_store("version = \n");
    ASSERT_FALSE(syntax.ok());
    EXPECT_EQ(syntax.error().find("line"), std::string::npos) << syntax.error();
}

TEST(StoreFile, WhatCannotBeWrittenIsAnError) {
    Store bad_text;
    bad_text.data["k"] = Value(ValueList{Value("\xfe")});
    EXPECT_FALSE(store_text(bad_text).ok());

    Store bad_key;
    bad_key.settings["\xc3"] = Value(ValueMap{});
    EXPECT_FALSE(store_text(bad_key).ok());

    Value deep(ValueMap{});
    for (std::size_t i = 1; i < kMaxValueDepth; ++i) deep = Value(ValueMap{{"k", deep}});
    Store fits;
    fits.data["d"] = deep;
    EXPECT_EQ(parsed_store(written(fits)), fits);
    Store too_deep;
    too_deep.data["d"] = Value(ValueMap{{"k", deep}});
    EXPECT_FALSE(store_text(too_deep).ok());
}

TEST(StoreFile, RandomStoresReadBackEqualAndWriteIdentically) {
    std::mt19937 rng(3811);
    for (int round = 0; round < 400; ++round) {
        Store s = random_store(rng);
        std::string text = written(s);
        ASSERT_EQ(parsed_store(text), s) << text;
        EXPECT_EQ(written(parsed_store(text)), text);
    }
}

namespace {

// How parse_store comes by a text's result.
enum class Reading {
    Straight,  // straight from the text into values
    Fallback,  // the straight reading isn't sure and leaves it to the document, which reads it
    Refused,   // the document refuses it, and so must the straight reading
};

// The straight reading never gives a store the document wouldn't, nor takes what it refuses.
void check_readings(const std::string& text, std::optional<Reading> expected = std::nullopt) {
    SCOPED_TRACE(text.size() > 400 ? text.substr(0, 400) + "…" : text);
    std::optional<Store> straight = read_store_straight(text);
    Result<Store> document = parse_store_through_document(text);
    Result<Store> parsed = parse_store(text);
    if (straight) {
        ASSERT_TRUE(document.ok()) << document.error();
        // NaN is never equal to itself: the written texts are compared too.
        EXPECT_EQ(written(*straight), written(*document));
        if (written(*document).find("nan") == std::string::npos) {
            EXPECT_EQ(*straight, *document);
        }
    }
    if (!document.ok()) {
        EXPECT_FALSE(straight.has_value());
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), document.error());
    } else {
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(written(*parsed), written(*document));
    }
    Reading got = straight ? Reading::Straight : document.ok() ? Reading::Fallback : Reading::Refused;
    if (expected) {
        EXPECT_EQ(got, *expected);
    }
}

std::string keys(std::size_t n, const std::string& sep = ".") {
    std::string out = "k1";
    for (std::size_t i = 2; i <= n; ++i) out += sep + "k" + std::to_string(i);
    return out;
}

std::string repeated(const std::string& piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace

TEST(StoreFileReadings, StoredAndHandWrittenFilesReadStraightAsThroughTheDocument) {
    check_readings(read_data("store_full.toml"), Reading::Straight);
    std::mt19937 rng(9127);
    for (int round = 0; round < 300; ++round) check_readings(written(random_store(rng)), Reading::Straight);
    const char* texts[] = {
        "",
        "\xEF\xBB\xBFversion = '1'\r\nsecrets = ['b', \"a\\u0041\", '''c''']\r\n",
        "other = 1\nsecrets = [\"b\", \"a\", \"a\"]\n[data]\ni = 1\nf = 1.0\nl = [1, \"s\", true]\n"
        "t = { x = 1 }\nd = 1979-05-27\nn = -inf\n[[data.rows]]\nk = 1\n",
        // Dotted keys and headers building the same tables, in either order.
        "data.a.b = 1\ndata.a.c = 2\ndata.\"x\\ty\" = 'tab'\n[settings.deep.er]\nk = 0x1f\n[settings]\ntop = 1_000\n",
        "[data.a.b]\nx = 1\n[data.a]\ny = 2\n[data]\nz = 3\n",
        "[data]\nt = { a.b = 1, a.c = [{ d = 2 }], e = {} }\nt2 = {a = {b = {c = 1}}}\n",
        "[[data.rows]]\nx = 1\n[data.rows.sub]\ny = 2\n[[data.rows.sub.more]]\n[[data.rows]]\n[[data.rows.sub.more]]\nz = 3\n",
        "[data]\nwhen = 1979-05-27 07:32:00\nt = 07:32\nlocal = 1979-05-27T07:32:00.999\noff = 1979-05-27T00:32:00-07:00\n",
        "[data]\ns = \"\"\"\nline\\\n   joined\"\"\"\nlit = '''\n'quoted'\n'''\nhex = 0xDEAD_beef\noct = 0o17\nbin = 0b101\n"
        "neg = -9223372036854775808\nexp = 1e-3\nnan = nan\n",
        "[data]\n\"\" = 1\n'quoted.key' = 2\n\"ключ\" = 3\n",
    };
    for (const char* text : texts) check_readings(text, Reading::Straight);
}

// Duplicate keys, redefined tables, arrays of tables, deep nesting and bad input: each refusal
// is the document's, with its message, and nothing the document refuses reads straight.
TEST(StoreFileReadings, HostileTextsAreRefusedWithTheDocumentsMessage) {
    const char* texts[] = {
        "[data]\na = 1\na = 2\n",
        "[data]\n[data]\n",
        "[data.a]\nb = 1\n[data]\na = 1\n",
        "[data]\na.b = 1\n[data.a]\n",
        "[data.x.y]\n[data]\nx.z = 1\n[data.x]\n",
        "[data.a]\nx = 1\n[data]\na.y = 2\n",
        "[data]\nt = {x = 1}\nt.y = 2\n",
        "[data]\nt = {x = 1}\n[data.t]\n",
        "[data]\nt = {x = 1}\n[data.t.z]\n",
        "[data]\nt = {a.b = 1}\n[data.t.a]\n",
        "[data]\nt = {a.b = 1}\n[data.t.a.c]\n",
        "[data]\nt = {a.b = 1}\nt.a.c = 2\n",
        "[data]\nt = {a.b = 1, a = 2}\n",
        "[data]\nt = {a = {b = 1}, a.c = 2}\n",
        "[data]\nt = {a = [1], a.b = 2}\n",
        "[data]\nl = [1]\nl.x = 1\n",
        "[[data.rows]]\n[data.rows]\n",
        "[[data.rows]]\nrows.x = 1\n[data]\nrows.y = 1\n",
        "[data]\nrows = [{a = 1}]\n[[data.rows]]\n",
        "[data.a]\n[[data.a]]\n",
        "[[data.rows]]\nx = 1\n[data.rows.x]\n",
        "[data]\nx = 1\n[data.x.y]\n",
        "[data]\nx = 1\nx.y = 2\n",
        "version = 1\nversion = 2\n",
        "[version]\n",
        "version.x = '1'\n",
        "version = 1979-05-27\n",
        "version = 1\n",
        "version = 99999999999999999999999999999999999999999\n",
        "secrets = [1979-05-27]\n",
        "secrets = [\"a\", 1]\n",
        "secrets = [[\"a\"]]\n",
        "secrets = \"a\"\n",
        "[[secrets]]\n",
        "settings = [1]\n",
        "[[settings]]\n",
        "data = 1979-05-27\n",
        "data = 1\n[settings]\nhuge = 1e400\n",
        "[data]\nbig = 9223372036854775808\n",
        "[data]\nbig = [18446744073709551616]\n",
        "[data]\nbig = {a = 340282366920938463463374607431768211456}\n",
        "[settings]\nhuge = 1e400\n[data]\nbig = 9223372036854775808\n",
        "version = \n",
        "[data\n",
        "[data]\nx = 1 2\n",
        "[data]\ns = \"open\n",
        "[data]\nx = 1\r",
        "[data]\nx = \"\xff\"\n",
        "[data]\nx = 01\n",
        "[data]\nx = 1979-02-30\n",
    };
    for (const char* text : texts) check_readings(text, Reading::Refused);
}

TEST(StoreFileReadings, NestingAtTheValuesLimitReadsStraightAndOneDeeperIsRefused) {
    // A field's entries are at depth 1; nothing may sit below kMaxValueDepth.
    for (std::size_t n : {kMaxValueDepth, kMaxValueDepth + 1}) {
        SCOPED_TRACE(n);
        Reading expected = n <= kMaxValueDepth ? Reading::Straight : Reading::Refused;
        // Arrays around a scalar, n levels in all.
        check_readings("[data]\nd = " + repeated("[", n - 1) + "1" + repeated("]", n - 1) + "\n", expected);
        // Inline tables, the innermost empty.
        check_readings("[data]\nd = " + repeated("{a = ", n - 1) + "{}" + repeated("}", n - 1) + "\n", expected);
        // Dotted keys, in the field's table, in a header and in an inline table.
        check_readings("[data]\n" + keys(n) + " = 1\n", expected);
        check_readings("data." + keys(n) + " = 1\n", expected);
        check_readings("[data." + keys(n - 1) + "]\nv = 1\n", expected);
        check_readings("[data]\nd = {" + keys(n - 1) + " = 1}\n", expected);
        check_readings("[data]\nd = [{" + keys(n - 2) + " = 1}]\n", expected);
        // An empty table made by a header, and one made on the way to a deeper header's array.
        check_readings("[data." + keys(n) + "]\n", expected);
        check_readings("[[data." + keys(n - 1) + "]]\n", expected);
        check_readings("[[data." + keys(n - 3) + "]]\n[[data." + keys(n - 3) + ".more]]\n", expected);
        check_readings("[[data.a]]\n[data.a." + keys(n - 2) + "]\n", expected);
    }
    // Deep under a key the store doesn't read: the document takes it, the straight reading isn't sure.
    check_readings("[other]\nd = " + repeated("[", 80) + repeated("]", 80) + "\n[data]\nx = 1\n", Reading::Fallback);
    // Deeper than the document's own limit.
    check_readings("[data]\nd = " + repeated("[", 200) + repeated("]", 200) + "\n", Reading::Refused);
}

TEST(StoreFileReadings, WhatTheStraightReadingIsUnsureOfIsReadThroughTheDocument) {
    const char* texts[] = {
        "other = 18446744073709551616\nstamp = 1979-05-27\n[data]\na = 1\n",
        "[plugins]\nhuge = 1e400\n[settings]\nok = true\n",
    };
    for (const char* text : texts) check_readings(text, Reading::Fallback);
}

// Headers, arrays of tables and dotted keys over two names, so that they meet each other's
// tables often: whichever way each text reads, the two readings agree.
TEST(StoreFileReadings, ClashingTablesReadAlikeBothWays) {
    std::mt19937 rng(5309);
    const char* const names[] = {"a", "b", "data"};
    const char* const values[] = {"1", "{}", "{ a = 1 }", "{ a.b = 1 }", "{ b = { a = 1 } }", "[1]", "[{ a = 1 }]", "'s'"};
    auto path = [&](std::size_t most) {
        std::string out = names[1 + rng() % 2];
        for (std::size_t i = 0, n = rng() % most; i < n; ++i) out += std::string(".") + names[rng() % 2];
        return out;
    };
    std::size_t straight = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int line = 0, lines = 1 + static_cast<int>(rng() % 8); line < lines; ++line) {
            switch (rng() % 3) {
                case 0: text += "[" + path(3) + "]\n"; break;
                case 1: text += "[[" + path(3) + "]]\n"; break;
                default: text += path(2) + " = " + values[rng() % std::size(values)] + "\n";
            }
        }
        check_readings(text);
        if (read_store_straight(text)) ++straight;
    }
    // Enough of them hold together to read.
    EXPECT_GT(straight, 300u);
}
