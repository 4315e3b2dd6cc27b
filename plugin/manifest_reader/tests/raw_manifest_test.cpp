#include "plugin/manifest_reader/raw_manifest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrik;

namespace {

const std::string kBase = "id = \"a.b\"\nname = \"N\"\nversion = \"0.1.0\"\nauthor = \"A\"\nlicense = \"MIT\"\n";

Raw read_ok(const std::string& text) {
    auto r = read_raw_manifest(text);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().render());
    return r.ok() ? std::move(r).value() : Raw{};
}

struct Failure {
    std::string message;
    std::string covered;  // the text under the range
    std::string path;     // keys joined by "."
};

Failure read_fail(const std::string& text) {
    auto r = read_raw_manifest(text);
    if (r.ok()) {
        ADD_FAILURE() << "read without error: " << text;
        return {};
    }
    const auto& e = r.error();
    Failure f{e.message, "", ""};
    if (e.range) f.covered = text.substr(e.range->start.value, e.range->end.value - e.range->start.value);
    for (std::size_t i = 0; i < e.key_path.size(); ++i) f.path += (i ? "." : "") + e.key_path[i];
    EXPECT_TRUE(e.text && *e.text == text);
    return f;
}

const char* kRawKeys =
    "one of `id`, `name`, `version`, `author`, `license`, `description`, `repository`, `main`, "
    "`permissions`, `net`, `ipc`, `plugins`, `contributes`, `settings`, `syntax`, `colors`, `icons`, "
    "`sounds`, `languages`, `stamps`, `opens`, `math`, `spelling`, `tavrik`, `accounts`, `previews`, "
    "`readme`";

struct Row {
    const char* name;
    std::string text;
    std::string message;
    std::string covered;
    std::string path;
};

}  // namespace

TEST(RawManifest, FiveRequiredKeysReadWithEveryDefault) {
    Raw raw = read_ok(kBase);
    EXPECT_EQ(raw.id, "a.b");
    EXPECT_EQ(raw.license, "MIT");
    EXPECT_EQ(raw.description, "");
    EXPECT_FALSE(raw.main || raw.tavrik || raw.readme);
    EXPECT_TRUE(raw.permissions.empty() && raw.settings.empty() && raw.accounts.empty());
    EXPECT_TRUE(raw.net.hosts.empty() && raw.ipc.sockets.empty() && raw.plugins.hears.empty());
    EXPECT_FALSE(raw.contributes.icons);
    EXPECT_TRUE(raw.math.macros.empty() && raw.spelling.words.empty());
}

TEST(RawManifest, ByteOrderMarkAndKeyOrderDoNotMatter) {
    Raw a = read_ok("\xEF\xBB\xBF" + kBase + "main = \"\"\n[net]\nhosts = [\"x\", \"x\", \"\"]\n");
    Raw b = read_ok("net = { hosts = [\"x\", \"x\", \"\"] }\nmain = ''\n" + kBase);
    Raw c = read_ok(kBase + "main = \"\"\nnet.hosts = [\"x\", \"x\", \"\"]\n");
    Raw d = read_ok(kBase + "main = \"\"\nnet = [[\"x\", \"x\", \"\"], [\"ignored\"]]\n");
    for (const Raw* r : {&a, &b, &c, &d}) {
        EXPECT_EQ(r->net.hosts, (TextList{"x", "x", ""}));
        ASSERT_TRUE(r->main);
        EXPECT_EQ(*r->main, "");
    }
}

TEST(RawManifest, FailuresNameTheFaultRangeAndPath) {
    const std::string B = kBase;
    const Row rows[] = {
        {"empty text", "", "missing field `id`", "", ""},
        {"comments only", "# x\n", "missing field `id`", "", ""},
        {"only id", "id = \"a.b\"\n", "missing field `name`", "", ""},
        {"three keys", "id = \"a\"\nname = \"b\"\nversion = \"c\"\n", "missing field `author`", "", ""},
        {"unknown key", B + "homepage = \"x\"\n", std::string("unknown field `homepage`, expected ") + kRawKeys, "homepage", ""},
        {"case counts", "Name = \"x\"\n" + B, std::string("unknown field `Name`, expected ") + kRawKeys, "Name", ""},
        {"integer version", "id = \"a.b\"\nname = \"N\"\nversion = 1\nauthor = \"A\"\nlicense = \"MIT\"\n",
         "invalid type: integer `1`, expected a string", "1", "version"},
        {"float tavrik", B + "tavrik = 1.0\n", "invalid type: floating point `1.0`, expected a string", "1.0", "tavrik"},
        {"single permission", B + "permissions = \"notes.read\"\n",
         "invalid type: string \"notes.read\", expected a sequence", "\"notes.read\"", "permissions"},
        {"bad element", B + "permissions = [\"a\", 5]\n", "invalid type: integer `5`, expected a string", "5", "permissions"},
        {"settings as table", B + "[settings]\nkey = \"k\"\n", "invalid type: map, expected a sequence", "[settings]", "settings"},
        {"net string", B + "net = \"x\"\n", "invalid type: string \"x\", expected struct RawNet", "\"x\"", "net"},
        {"aaa before version", "aaa = 1\nid = \"a.b\"\nname = \"N\"\nversion = 1\nauthor = \"A\"\nlicense = \"MIT\"\n",
         std::string("unknown field `aaa`, expected ") + kRawKeys, "aaa", ""},
        {"version before zzz", "zzz = 1\nid = \"a.b\"\nname = \"N\"\nversion = 1\nauthor = \"A\"\nlicense = \"MIT\"\n",
         "invalid type: integer `1`, expected a string", "1", "version"},
        {"missing keys last", "id = \"a.b\"\nname = \"N\"\nversion = 1\nauthor = \"A\"\n",
         "invalid type: integer `1`, expected a string", "1", "version"},
        {"duplicate id", "id = \"a\"\nid = \"b\"\n", "duplicate key", "id", ""},
        {"hex described in decimal", B + "main = 0xff\n", "invalid type: integer `255`, expected a string", "0xff", "main"},
        {"whole float", B + "main = 3.0\n", "invalid type: floating point `3.0`, expected a string", "3.0", "main"},
        {"exponent float", B + "main = 1e3\n", "invalid type: floating point `1000.0`, expected a string", "1e3", "main"},
        {"float overflow", B + "main = 1e400\n", "floating-point number overflowed", "1e400", "main"},
        {"forty digits", B + "main = 1234567890123456789012345678901234567890\n", "integer number overflowed",
         "1234567890123456789012345678901234567890", "main"},
        {"i128 text", B + "main = 99999999999999999999\n",
         "invalid type: integer `99999999999999999999` as i128, expected a string", "99999999999999999999", "main"},
        {"u128 text", B + "main = 200000000000000000000000000000000000000\n",
         "invalid type: integer `200000000000000000000000000000000000000` as u128, expected a string",
         "200000000000000000000000000000000000000", "main"},
        {"text gets array", B + "main = []\n", "invalid type: sequence, expected a string", "[]", "main"},
        {"text gets date", B + "main = 1979-05-27\n", "invalid type: map, expected a string", "1979-05-27", "main"},
        {"escaped string", B + "permissions = \"a\\\"b\\\\c\\n\"\n",
         "invalid type: string \"a\\\"b\\\\c\\n\", expected a sequence", "\"a\\\"b\\\\c\\n\"", "permissions"},
        {"record gets date", B + "net = 1979-05-27\n", "unknown field `$__toml_private_datetime`, expected `hosts`",
         "1979-05-27", "net"},
        // Reach and contributions
        {"Hosts capital", B + "[net]\nHosts = []\n", "unknown field `Hosts`, expected `hosts`", "Hosts", "net"},
        {"hosts in ipc", B + "[ipc]\nhosts = []\n", "unknown field `hosts`, expected `sockets`", "hosts", "ipc"},
        {"sockets string", B + "[ipc]\nsockets = \"run:x\"\n", "invalid type: string \"run:x\", expected a sequence",
         "\"run:x\"", "ipc.sockets"},
        {"hears number", B + "[plugins]\nhears = [\"a.b\", 3]\n", "invalid type: integer `3`, expected a string", "3",
         "plugins.hears"},
        {"net array of texts", B + "net = [\"a\"]\n", "invalid type: string \"a\", expected a sequence", "\"a\"", "net"},
        {"contributes empty array", B + "contributes = []\n",
         "invalid length 1, expected struct Contributes with 3 elements", "[]", "contributes"},
        {"contributes one list", B + "contributes = [[]]\n",
         "invalid length 1, expected struct Contributes with 3 elements", "[[]]", "contributes"},
        {"icons array", B + "[contributes]\nicons = []\n", "invalid type: sequence, expected a string", "[]", "contributes.icons"},
        {"contributes unknown", B + "[contributes]\ntheme = []\n",
         "unknown field `theme`, expected one of `themes`, `icons`, `blocks`", "theme", "contributes"},
        // Accounts
        {"account missing ids", B + "[[accounts]]\nname = \"n\"\nauthorize_url = \"u\"\ntoken_url = \"t\"\n",
         "missing field `id`", "[[accounts]]", "accounts"},
        {"account scope", B + "[[accounts]]\nscope = 1\n",
         "unknown field `scope`, expected one of `id`, `name`, `authorize_url`, `token_url`, `client_id`, `scopes`, "
         "`params`, `hosts`", "scope", "accounts"},
        {"account id before zone", B + "[[accounts]]\nid = 1\nzone = 2\n", "invalid type: integer `1`, expected a string",
         "1", "accounts.id"},
        {"account ab before id", B + "[[accounts]]\nid = 1\nab = 2\n",
         "unknown field `ab`, expected one of `id`, `name`, `authorize_url`, `token_url`, `client_id`, `scopes`, "
         "`params`, `hosts`", "ab", "accounts"},
        {"account four texts", B + "accounts = [[\"a\", \"b\", \"c\", \"d\"]]\n",
         "invalid length 4, expected struct AccountSpec with 8 elements", "[\"a\", \"b\", \"c\", \"d\"]", "accounts"},
        {"params dotted", B + "[[accounts]]\nparams.a.b = \"x\"\n", "invalid type: map, expected a string", "a.b = \"x\"",
         "accounts.params.a"},
        {"scopes date", B + "[[accounts]]\nscopes = 2020-01-01\n", "invalid type: map, expected a sequence", "2020-01-01",
         "accounts.scopes"},
        {"accounts string", B + "accounts = [\"x\"]\n", "invalid type: string \"x\", expected struct AccountSpec", "\"x\"",
         "accounts"},
        // Opens
        {"opens kinds first", B + "[[opens]]\nview = 1\nkinds = \"x\"\n", "invalid type: string \"x\", expected a sequence",
         "\"x\"", "opens.kinds"},
        {"opens view before zoom", B + "[[opens]]\nview = 1\nzoom = 1\n", "invalid type: integer `1`, expected a string",
         "1", "opens.view"},
        {"opens three values", B + "opens = [[[], [], \"code\"]]\n",
         "invalid length 3, expected struct OpensSpec with 5 elements", "[[], [], \"code\"]", "opens"},
        {"opens empty array", B + "opens = [[]]\n", "invalid length 2, expected struct OpensSpec with 5 elements", "[]",
         "opens"},
        {"read_only string", B + "[[opens]]\nview = \"code\"\nread_only = \"true\"\n",
         "invalid type: string \"true\", expected a boolean", "\"true\"", "opens.read_only"},
        // Settings
        {"setting max_length first", B + "[[settings]]\nsecret = 1\nmax_length = -1\n",
         "invalid value: integer `-1`, expected u64", "-1", "settings.max_length"},
        {"setting float count", B + "[[settings]]\nmax_length = 2.5\n", "invalid type: floating point `2.5`, expected u64",
         "2.5", "settings.max_length"},
        {"setting count beyond u64", B + "[[settings]]\nmax_items = 18446744073709551616\n",
         "invalid type: integer `18446744073709551616` as i128, expected u64", "18446744073709551616",
         "settings.max_items"},
        {"setting min text", B + "[[settings]]\nmin = \"1\"\n", "invalid type: string \"1\", expected f64", "\"1\"",
         "settings.min"},
        {"setting type and label", B + "[[settings]]\nkey = \"k\"\n", "missing field `type`", "[[settings]]", "settings"},
        {"setting Key", B + "[[settings]]\nKey = \"k\"\n",
         "unknown field `Key`, expected one of `key`, `type`, `label`, `description`, `default`, `group`, "
         "`visible_if`, `min`, `max`, `step`, `integer`, `unit`, `style`, `placeholder`, `multiline`, `max_length`, "
         "`secret`, `options`, `min_selected`, `max_selected`, `max_items`, `alpha`, `suggest`", "Key", "settings"},
        {"setting three values", B + "settings = [[\"k\", \"switch\", \"L\"]]\n",
         "invalid length 4, expected struct RawSetting with 23 elements", "[\"k\", \"switch\", \"L\"]", "settings"},
        {"setting five values", B + "settings = [[\"k\", \"switch\", \"L\", \"d\", 1]]\n",
         "invalid length 6, expected struct RawSetting with 23 elements", "[\"k\", \"switch\", \"L\", \"d\", 1]", "settings"},
        {"options table", B + "[[settings]]\noptions = {a = 1}\n", "invalid type: map, expected a sequence", "{a = 1}",
         "settings.options"},
        {"option too big", B + "[[settings]]\noptions = [[1, 99999999999999999999]]\n",
         "invalid type: integer `99999999999999999999` as i128, expected any value", "99999999999999999999",
         "settings.options"},
        {"secret string", B + "[[settings]]\nsecret = \"yes\"\n", "invalid type: string \"yes\", expected a boolean",
         "\"yes\"", "settings.secret"},
        {"second setting bad", B + "[[settings]]\nkey = \"a\"\ntype = \"switch\"\nlabel = \"A\"\n[[settings]]\nkey = 1\n",
         "invalid type: integer `1`, expected a string", "1", "settings.key"},
        // Syntax and colours
        {"syntax open only", B + "[[syntax]]\nname = \"x\"\n", "missing field `open`", "[[syntax]]", "syntax"},
        {"syntax bold before zz", B + "[[syntax]]\nbold = \"y\"\nzz = 1\n", "invalid type: string \"y\", expected a boolean",
         "\"y\"", "syntax.bold"},
        {"syntax ab first", B + "[[syntax]]\nbold = \"y\"\nab = 1\n",
         "unknown field `ab`, expected one of `name`, `open`, `close`, `color`, `background`, `bold`, `italic`, "
         "`underline`, `strike`, `mono`", "ab", "syntax"},
        {"syntax mono before missing", B + "[[syntax]]\nname = \"x\"\nopen = \"=\"\nmono = 1\n",
         "invalid type: integer `1`, expected a boolean", "1", "syntax.mono"},
        {"syntax color dotted", B + "[[syntax]]\ncolor.x = \"y\"\n", "invalid type: map, expected a string",
         "color.x = \"y\"", "syntax.color"},
        {"syntax fourth boolean", B + "syntax = [[\"a\", \"b\", \"c\", true]]\n",
         "invalid type: boolean `true`, expected a string", "true", "syntax"},
        {"syntax empty array", B + "syntax = [[]]\n", "invalid length 0, expected struct SyntaxSpec with 10 elements", "[]",
         "syntax"},
        {"syntax two values", B + "syntax = [[\"a\", \"b\"]]\n",
         "invalid length 2, expected struct SyntaxSpec with 10 elements", "[\"a\", \"b\"]", "syntax"},
        {"colors one value", B + "colors = [[\"a\"]]\n", "invalid length 1, expected struct ColorSpec with 5 elements",
         "[\"a\"]", "colors"},
        {"colors missing both", B + "[[colors]]\ndark = \"#000\"\n", "missing field `name`", "[[colors]]", "colors"},
        {"dark hex integer", B + "[[colors]]\ndark = 0x112233\n", "invalid type: integer `1122867`, expected a string",
         "0x112233", "colors.dark"},
        // Languages, spelling, math
        {"language name key", B + "[[languages]]\nname = \"x\"\n",
         "unknown field `name`, expected one of `names`, `like`, `keywords`, `types`, `constants`, `line_comments`, "
         "`block_comment`, `strings`, `ignore_case`, `calls`", "name", "languages"},
        {"language no names", B + "[[languages]]\nlike = \"c\"\n", "missing field `names`", "[[languages]]", "languages"},
        {"block comment one", B + "[[languages]]\nnames = [\"x\"]\nblock_comment = [\"/*\"]\n",
         "invalid length 1, expected an array of length 2", "[\"/*\"]", "languages.block_comment"},
        {"block comment string", B + "[[languages]]\nnames = [\"x\"]\nblock_comment = \"/* */\"\n",
         "invalid type: string \"/* */\", expected an array of length 2", "\"/* */\"", "languages.block_comment"},
        {"language string entry", B + "languages = [[\"x\"]]\n", "invalid type: string \"x\", expected a sequence", "\"x\"",
         "languages"},
        {"language empty entry", B + "languages = [[]]\n",
         "invalid length 0, expected struct LanguageSpec with 10 elements", "[]", "languages"},
        {"languages single table", B + "[languages]\nnames = []\n", "invalid type: map, expected a sequence",
         "[languages]", "languages"},
        {"spelling word", B + "[spelling]\nword = []\n", "unknown field `word`, expected `words` or `dictionaries`", "word",
         "spelling"},
        {"math macro", B + "[math]\nmacro = 1\n", "unknown field `macro`, expected `macros`", "macro", "math"},
        {"math integer", B + "math = 1\n", "invalid type: integer `1`, expected struct MathSpec", "1", "math"},
        {"spelling string", B + "spelling = \"x\"\n", "invalid type: string \"x\", expected struct SpellingSpec", "\"x\"",
         "spelling"},
        {"macros array", B + "[math]\nmacros = []\n", "invalid type: sequence, expected a map", "[]", "math.macros"},
        // Icons, sounds, stamps, previews
        {"icon name then color", B + "[[icons]]\nname = 1\ncolor = 1\n",
         "unknown field `color`, expected one of `name`, `file`, `tint`", "color", "icons"},
        {"icon name before tint", B + "[[icons]]\nname = 1\ntint = 1\n", "invalid type: integer `1`, expected a string", "1",
         "icons.name"},
        {"icon name and boolean", B + "icons = [[\"x\", true]]\n", "invalid type: boolean `true`, expected a string",
         "true", "icons"},
        {"empty icon", B + "[[icons]]\n", "missing field `name`", "[[icons]]", "icons"},
        {"icon empty array", B + "icons = [[]]\n", "invalid length 0, expected struct IconSpec with 3 elements", "[]",
         "icons"},
        {"tint string", B + "[[icons]]\nname = \"x\"\ntint = \"false\"\n",
         "invalid type: string \"false\", expected a boolean", "\"false\"", "icons.tint"},
        {"sound without file", B + "[[sounds]]\nname = \"x\"\n", "missing field `file`", "[[sounds]]", "sounds"},
        {"sound one value", B + "sounds = [[\"x\"]]\n", "invalid length 1, expected struct SoundSpec with 2 elements",
         "[\"x\"]", "sounds"},
        {"stamps strings", B + "stamps = [\"a.excalidrawlib\"]\n",
         "invalid type: string \"a.excalidrawlib\", expected struct StampSpec", "\"a.excalidrawlib\"", "stamps"},
        {"stamp name", B + "[[stamps]]\nfile = \"a\"\nname = \"b\"\n", "unknown field `name`, expected `file`", "name",
         "stamps"},
        {"stamp empty", B + "stamps = [[]]\n", "invalid length 0, expected struct StampSpec with 1 element", "[]", "stamps"},
        {"preview color", B + "[[previews]]\ncolor = 1\n", "unknown field `color`, expected `name` or `summary`", "color",
         "previews"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Failure f = read_fail(row.text);
        EXPECT_EQ(f.message, row.message);
        EXPECT_EQ(f.covered, row.covered);
        EXPECT_EQ(f.path, row.path);
    }
}

TEST(RawManifest, RecordsReadFromTablesAndArrays) {
    Raw raw = read_ok(kBase + R"(
contributes = [[], "icons", ["chart"], 5]
accounts = [["gh", "GitHub", "https://a", "https://t", "cid", [], {}, [], "ignored"]]
opens = [[["code"], [], "code", "Code", true, "x"]]
syntax = [["hl", "==", "==", "#f00", "", true, false, false, false, false, 99]]
colors = [["a", "A", "#000", "#fff", "b", "x"]]
languages = [[["x"], "c"]]
spelling = []
math = [{ "\\R" = "\\mathbb{R}", b = "B", a = "A" }]
icons = [["i"]]
previews = [["p"]]
stamps = [["s.excalidrawlib"]]
)");
    EXPECT_TRUE(raw.contributes.themes.empty());
    EXPECT_EQ(raw.contributes.icons, "icons");
    EXPECT_EQ(raw.contributes.blocks, TextList{"chart"});
    ASSERT_EQ(raw.accounts.size(), 1u);
    EXPECT_EQ(raw.accounts[0].client_id, "cid");
    EXPECT_TRUE(raw.opens[0].read_only);
    EXPECT_EQ(raw.opens[0].label, "Code");
    EXPECT_TRUE(raw.syntax[0].bold);
    EXPECT_EQ(raw.syntax[0].background, "");
    EXPECT_EQ(raw.colors[0].follows, "b");
    EXPECT_EQ(raw.languages[0].like, "c");
    EXPECT_FALSE(raw.languages[0].block_comment);
    std::string order;
    for (const auto& [k, v] : raw.math.macros) order += k + ",";
    EXPECT_EQ(order, "\\R,a,b,");
    EXPECT_TRUE(raw.icons[0].tint);
    EXPECT_FALSE(raw.icons[0].file);
    EXPECT_EQ(raw.previews[0].summary, "");
    EXPECT_EQ(raw.stamps[0].file, "s.excalidrawlib");
}

TEST(RawManifest, AccountParamsSortAndDateTimesReadAsOneEntry) {
    Raw raw = read_ok(kBase + R"(
[[accounts]]
id = "g"
name = "G"
authorize_url = "u"
token_url = "t"
client_id = "c"
params = { b = "2", ab = "3", a = "1" }
[[accounts]]
id = "h"
name = "H"
authorize_url = "u"
token_url = "t"
client_id = "c"
params = 2020-01-02T03:04:05Z
)");
    ASSERT_EQ(raw.accounts.size(), 2u);
    std::string order;
    for (const auto& [k, v] : raw.accounts[0].params) order += k + "=" + v + ",";
    EXPECT_EQ(order, "a=1,ab=3,b=2,");
    ASSERT_EQ(raw.accounts[1].params.size(), 1u);
    EXPECT_EQ(raw.accounts[1].params.begin()->first, "$__toml_private_datetime");
    EXPECT_EQ(raw.accounts[1].params.begin()->second, "2020-01-02T03:04:05Z");
}

TEST(RawManifest, SettingsValuesAndOptions) {
    Raw raw = read_ok(kBase + R"(
[[settings]]
key = "a"
type = "number"
label = "A"
min = 0
step = 0.5
max_length = 18446744073709551615
multiline = false
default = 18446744073709551615
options = [
  "x", 2, 2.5, true,
  { value = "v", label = "L" },
  ["v2", "L2"],
  ["v3", "L3", "D3"],
  ["one"],
  ["a", "b", "c", "d"],
  [1, 2],
  { value = 1, colour = "red" },
  { label = "only" },
  2020-01-01,
]
[[settings]]
key = "b"
type = "switch"
label = "B"
)");
    ASSERT_EQ(raw.settings.size(), 2u);
    const RawSetting& s = raw.settings[0];
    EXPECT_EQ(s.min, 0.0);
    EXPECT_EQ(s.step, 0.5);
    EXPECT_EQ(s.max_length, 18446744073709551615ull);
    EXPECT_EQ(s.multiline, false);
    ASSERT_TRUE(s.default_value && s.default_value->as_float());
    EXPECT_EQ(*s.default_value->as_float(), 18446744073709551615.0);
    ASSERT_TRUE(s.options);
    const auto& o = *s.options;
    ASSERT_EQ(o.size(), 13u);
    auto plain = [&](std::size_t i) { return std::get_if<Value>(&o[i].form); };
    auto choice = [&](std::size_t i) { return std::get_if<RawChoice>(&o[i].form); };
    EXPECT_EQ(*plain(0), Value("x"));
    EXPECT_EQ(*plain(1), Value(2));
    EXPECT_EQ(*plain(2), Value(2.5));
    EXPECT_EQ(*plain(3), Value(true));
    ASSERT_TRUE(choice(4));
    EXPECT_EQ(choice(4)->label, "L");
    EXPECT_EQ(choice(4)->description, "");
    ASSERT_TRUE(choice(5));
    EXPECT_EQ(choice(5)->value, Value("v2"));
    ASSERT_TRUE(choice(6));
    EXPECT_EQ(choice(6)->description, "D3");
    for (std::size_t i : {7u, 8u, 9u, 10u, 11u, 12u}) EXPECT_TRUE(plain(i)) << i;
    EXPECT_TRUE(plain(9)->as_list());
    EXPECT_TRUE(plain(12)->as_map() && plain(12)->as_map()->count("$__toml_private_datetime"));
    const RawSetting& b = raw.settings[1];
    EXPECT_FALSE(b.default_value || b.visible_if || b.min || b.integer || b.options);
    EXPECT_EQ(b.description, "");
}

TEST(RawManifest, SettingArrayFormOfAllKeys) {
    Raw raw = read_ok(kBase + R"(settings = [["k", "text", "L", "", "dflt", "", "on", 1, 2, 3, true, "u", "s", "p", false, 5, true, [], 1, 2, 3, false, true, "extra"]])");
    ASSERT_EQ(raw.settings.size(), 1u);
    EXPECT_EQ(raw.settings[0].max_items, 3u);
    EXPECT_EQ(raw.settings[0].suggest, true);
    EXPECT_EQ(raw.settings[0].default_value, Value("dflt"));
}

TEST(RawManifest, SizeAndDepthLimitsRefuseBeforeReading) {
    std::string big = kBase + "description = \"" + std::string(kMaxManifestBytes, 'x') + "\"\n";
    auto r = read_raw_manifest(big);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("too large"), std::string::npos);

    for (std::string opener : {"[", "{a="}) {
        std::string deep = "x = ";
        for (int i = 0; i < 100000; ++i) deep += opener;
        auto d = read_raw_manifest(deep);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error().message, "recursion limit");
    }
    std::string dotted = "x";
    for (int i = 0; i < 100000; ++i) dotted += ".x";
    for (std::string text : {dotted + " = 1\n", "[" + dotted + "]\n"}) {
        auto d = read_raw_manifest(text);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error().message, "recursion limit");
    }
}

TEST(ManifestReadError, RendersFiveLinesCountingCharacters) {
    auto r = read_raw_manifest("id = \"é\"\nname = \"ü\" = 1\n");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().render(),
              "TOML parse error at line 2, column 12\n"
              "  |\n"
              "2 | name = \"ü\" = 1\n"
              "  |            ^\n"
              "unexpected content, expected newline, `#`\n");
    toml::ManifestReadError plain{"missing field `x`", std::nullopt, {"a", "b"}, nullptr};
    EXPECT_EQ(plain.render(), "missing field `x`\nin `a.b`\n");

    // Carets count characters of a multi-byte range and stop at the line's end.
    auto s = read_raw_manifest(kBase + "main = \"ééé\"\n");
    ASSERT_FALSE(s.ok() && false);
    toml::ManifestReadError e{"m", toml::ByteRange{ByteIdx(5), ByteIdx(100)}, {}, std::make_shared<const std::string>("ab = \"ééé\"\nnext\n")};
    EXPECT_EQ(e.render(), "TOML parse error at line 1, column 6\n  |\n1 | ab = \"ééé\"\n  |      ^^^^^\nm\n");
}
