#include "plugin/manifest/manifest_check.h"
#include "plugin/manifest/contribution_checks.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// Sites are host names or "*." patterns; "bad" entries are refused; an address is admitted
// when its host is one of the sites' hosts.
struct FakeReachRules : ReachRules {
    PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>& hosts) const override {
        std::vector<SitePattern> sites;
        std::vector<std::string> problems;
        for (const auto& h : hosts) {
            if (h.find("bad") != std::string::npos) problems.push_back("host “" + h + "” in [net]: it's bad");
            else sites.push_back({h, h.substr(0, h.find(':'))});
        }
        if (!problems.empty()) return problems;
        return sites;
    }
    PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>& sockets) const override {
        std::vector<SocketPattern> out;
        for (const auto& s : sockets) out.push_back({s});
        return out;
    }
    Result<SitePattern> check_url_against_sites(const std::vector<SitePattern>& sites, std::string_view url) const override {
        std::string_view rest = url.substr(url.find("://") == std::string_view::npos ? 0 : url.find("://") + 3);
        std::string host(rest.substr(0, rest.find('/')));
        for (const auto& s : sites)
            if (s.host == host) return s;
        return make_error("“" + host + "” isn't one of its sites in [net]");
    }
    bool is_local_host(std::string_view host) const override { return host == "127.0.0.1"; }
};

const FakeReachRules kRules;

const std::string kHead = R"(id = "wenmo.tasks"
name = "Tasks"
version = "0.3.0"
author = "Ada Lovelace"
license = "MIT"
main = "main.rn"
)";

std::vector<std::string> problems(const std::string& text) {
    auto r = check_manifest(text, kRules);
    if (auto* p = std::get_if<std::vector<std::string>>(&r)) return *p;
    return {};
}

PluginManifest accepted(const std::string& text) {
    auto r = check_manifest(text, kRules);
    if (auto* p = std::get_if<std::vector<std::string>>(&r)) {
        ADD_FAILURE() << "refused: " << (p->empty() ? "" : p->front());
        return {};
    }
    return std::get<PluginManifest>(r);
}

}  // namespace

TEST(ManifestCheck, SampleManifestsPass) {
    PluginManifest tasks = accepted(kHead + R"(description = "Gathers the tasks in your notes into one list."
permissions = ["notes.read", "notes.write", "commands"]
)");
    EXPECT_EQ(tasks.permissions.names(), (std::vector<std::string>{"notes.read", "notes.write", "commands"}));

    PluginManifest sync = accepted(R"(id = "wenmo.sync"
name = "Sync"
version = "1.2.0"
author = "Ada Lovelace"
license = "MIT"
description = "Keeps your notes in step with a folder on your own server."
main = "main.rn"
permissions = ["notes.read", "notes.write", "commands", "ui", "accounts"]

[net]
hosts = ["api.example.com", "*.example.org", "files.example.net", "127.0.0.1:8384"]

[[accounts]]
id = "server"
name = "your server"
authorize_url = "https://api.example.com/authorize"
token_url = "https://api.example.com/token"
client_id = "sync"
)");
    EXPECT_EQ(sync.sites.size(), 4u);
    EXPECT_TRUE(sync.permissions.contains(Permission::Net));
    EXPECT_EQ(sync.version.minor, 2u);
    EXPECT_EQ(permission_risks(sync, kRules),
              (std::vector<std::string>{"It can read what's yours and send it to the sites it names.",
                                        "It can reach this computer or your local network."}));
}

TEST(ManifestCheck, FullManifestBuildsTheRecord) {
    PluginManifest m = accepted(R"(
id = "a.full"
name = "  Full  "
version = "1.0.0-beta.2+exp"
author = " A "
license = "MIT"
description = " d "
repository = "https://example.com/r"
main = "main.rn"
permissions = ["files.read", "sound", "files.read", "accounts"]
tavrik = "1.0"
readme = "docs/README.MD"
[net]
hosts = ["example.com"]
[ipc]
sockets = ["run:x"]
[plugins]
hears = ["b.c"]
[contributes]
themes = ["themes/dark.toml"]
icons = "icons"
blocks = ["chart"]
[[settings]]
key = "on"
type = "switch"
label = "On"
[[settings]]
key = "n"
type = "number"
label = "N"
visible_if = "on"
[[accounts]]
id = "acc"
name = "Acc"
authorize_url = "https://example.com/a"
token_url = "https://example.com/t"
client_id = "c"
hosts = ["example.com"]
[[sounds]]
name = "ding"
file = "s/ding.ogg"
[[opens]]
kinds = ["text"]
extensions = ["log"]
view = "code"
label = "Log view"
[[previews]]
name = "p"
[[stamps]]
file = "lib.excalidrawlib"
)");
    EXPECT_EQ(m.id, "a.full");
    EXPECT_EQ(m.name, "Full");
    EXPECT_EQ(m.author, "A");
    EXPECT_EQ(m.description, "d");
    EXPECT_EQ(m.version.pre, "beta.2");
    EXPECT_EQ(m.permissions.names(), (std::vector<std::string>{"files.read", "accounts", "plugins.hear", "markdown",
                                                                "net", "ipc", "sound"}));
    EXPECT_EQ(m.heard, std::vector<std::string>{"b.c"});
    ASSERT_EQ(m.settings.size(), 2u);
    EXPECT_EQ(m.settings[1].visible_if, "on");
    EXPECT_EQ(m.sockets.size(), 1u);
    EXPECT_EQ(m.tavrik, "1.0");
    EXPECT_EQ(m.readme, "docs/README.MD");
    EXPECT_EQ(describe_permission(m, Permission::Ipc),
              "Talk to programs on this computer, through the sockets it names: run:x");
}

// Every problem of reading the manifest, in the order of its lines, each naming its key and line.
TEST(ManifestCheck, ReadingProblemsNameTheirKeyAndLine) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> problems;
    };
    const std::vector<Row> rows = {
        {"a wrong type", "id = \"wenmo.tasks\"\nname = \"Tasks\"\nversion = 42\nauthor = \"A\"\nlicense = \"MIT\"\n",
         {"`version` (line 3): invalid type: integer `42`, expected a string"}},
        {"every one, in line order", "version = 3\nid = \"wenmo.tasks\"\nname = true\nauthor = \"A\"\nlicense = \"MIT\"\n"
                                     "permissions = \"ui\"\n",
         {"`version` (line 1): invalid type: integer `3`, expected a string",
          "`name` (line 3): invalid type: boolean `true`, expected a string",
          "`permissions` (line 6): invalid type: string \"ui\", expected a sequence"}},
        {"in a list and a nested table", kHead + "permissions = [\"ui\", 5, 6]\n[net]\nhosts = \"a.com\"\n",
         {"`permissions` (line 7): invalid type: integer `5`, expected a string",
          "`permissions` (line 7): invalid type: integer `6`, expected a string",
          "`net.hosts` (line 9): invalid type: string \"a.com\", expected a sequence"}},
        {"an unknown key beside a wrong type", kHead + "colour = \"red\"\ndescription = 1\n",
         {"line 7: unknown field `colour`, expected one of `id`, `name`, `version`, `author`, `license`, "
          "`description`, `repository`, `main`, `permissions`, `net`, `ipc`, `plugins`, `contributes`, `settings`, "
          "`syntax`, `colors`, `icons`, `sounds`, `languages`, `stamps`, `opens`, `math`, `spelling`, `tavrik`, "
          "`accounts`, `previews`, `readme`",
          "`description` (line 8): invalid type: integer `1`, expected a string"}},
        {"a record in a list", kHead + "[[settings]]\nkey = 1\ntype = \"text\"\n",
         {"`settings` (line 7): missing field `label`",
          "`settings.key` (line 8): invalid type: integer `1`, expected a string"}},
        {"TOML that doesn't parse", kHead + "name = \"twice\"\n", {}},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> got = problems(row.text);
        if (row.problems.empty()) {
            ASSERT_EQ(got.size(), 1u) << row.name;
            EXPECT_TRUE(got[0].starts_with("line 7: ")) << row.name << ": " << got[0];
            continue;
        }
        EXPECT_EQ(got, row.problems) << row.name;
    }
}

TEST(ManifestCheck, ProblemsInStepOrder) {
    struct Row { const char* name; std::string text; std::vector<std::string> problems; };
    const std::string h = kHead;
    const std::vector<Row> rows = {
        {"reading error only", "id = 1\n",
         {"`id` (line 1): invalid type: integer `1`, expected a string", "missing field `name`",
          "missing field `version`", "missing field `author`", "missing field `license`"}},
        {"id version permission", R"(id = "Bad"
name = " "
version = "1.0"
author = "A"
license = "MIT"
main = "m.rn"
permissions = ["nope"]
)",
         {"“Bad” isn't a plugin id: the author's name and the plugin's, like author.plugin-name, in lowercase",
          "version “1.0”: unexpected end of input after minor version number, expected '.'", "name is empty",
          "there's no permission “nope”"}},
        {"listed implied", h + "permissions = [\"net\", \"markdown\", \"plugins.hear\", \"ipc\"]\n",
         {"“net” isn't a permission to list: naming hosts in [net] asks for it",
          "“markdown” isn't a permission to list: naming languages in [contributes] blocks asks for it",
          "“plugins.hear” isn't a permission to list: naming plugins in [plugins] hears asks for it",
          "“ipc” isn't a permission to list: naming sockets in [ipc] asks for it"}},
        {"keys.which alone", h + "permissions = [\"keys.which\"]\n",
         {"“keys.which” says which key it was of the keys “keys” hears: ask for both"}},
        {"bad host keeps no site", h + "permissions = [\"accounts\"]\n[net]\nhosts = [\"bad.host\", \"ok.com\"]\n"
                                       "[[accounts]]\nid = \"a\"\nname = \"A\"\nauthorize_url = \"https://ok.com/a\"\n"
                                       "token_url = \"https://ok.com/t\"\nclient_id = \"c\"\n",
         {"host “bad.host” in [net]: it's bad", "account “a”, authorize_url: “ok.com” isn't one of its sites in [net]",
          "account “a”, token_url: “ok.com” isn't one of its sites in [net]"}},
        {"hears", h + "[plugins]\nhears = [\"wenmo.tasks\", \"Nope\", \"a.b\", \"a.b\"]\n",
         {"it can't hear itself: its parts talk on channels of its own (events::channel)",
          "[plugins] hears “Nope”: “Nope” isn't a plugin id: the author's name and the plugin's, like author.plugin-name, in lowercase",
          "it hears “a.b” twice"}},
        {"blocks", h + "[contributes]\nblocks = [\"mermaid\", \"mermaid\", \"Chart\", \"abc\", \"abc\"]\n",
         {"tavrik draws mermaid blocks itself", "tavrik draws mermaid blocks itself",
          "“Chart” isn't a language a block can be fenced with (lowercase letters, digits, - _ + .)", "“abc” is in blocks twice"}},
        {"paths", R"(id = "a.b"
name = "N"
version = "1.0.0"
author = "A"
license = "MIT"
main = "../m.rn"
[contributes]
themes = ["/abs.toml"]
icons = "a\u0000b"
)",
         {"“../m.rn” isn't a path inside the plugin's folder", "“/abs.toml” isn't a path inside the plugin's folder",
          std::string("“a") + '\0' + "b” isn't a path inside the plugin's folder"}},
        {"two settings", h + "[[settings]]\nkey = \"k\"\ntype = \"switch\"\nlabel = \"A\"\n[[settings]]\nkey = \"k\"\n"
                             "type = \"text\"\nlabel = \"B\"\n[[settings]]\nkey = \"k\"\ntype = \"nope\"\nlabel = \"C\"\n",
         {"there are two settings called “k”",
          "setting “k”: there's no type “nope”: switch, number, text, choice, multichoice, list, color, note or folder"}},
        {"api requirement", h + "tavrik = \"2\"\n", {"it's written for tavrik's plugin API 2, and this tavrik's is 1.0.0"}},
        {"bad requirement", h + "tavrik = \"abc\"\n", {"tavrik = “abc”: unexpected character 'a' while parsing major version number"}},
        {"readme", h + "readme = \"notes.txt\"\n", {"readme: “notes.txt” is a markdown file (.md)"}},
        {"readme outside", h + "readme = \"../x.txt\"\n", {"readme: “../x.txt” isn't a path inside the plugin's folder"}},
        {"only sounds", R"(id = "a.b"
name = "N"
version = "1.0.0"
author = "A"
license = "MIT"
[[sounds]]
name = "ding"
file = "ding.ogg"
)",
         {"it names sounds in [[sounds]] for a script to play, and it has none (main)",
          "it names sounds in [[sounds]]: playing them takes the “sound” permission",
          "it neither runs a script (main) nor adds themes, icons, syntax, colors, languages, math macros, words for "
          "spelling, stamps or files it opens"}},
        {"sockets without main", R"(id = "a.b"
name = "N"
version = "1.0.0"
author = "A"
license = "MIT"
[ipc]
sockets = ["run:x"]
[[colors]]
name = "c"
label = "C"
follows = "d"
)",
         {"it names sockets in [ipc] with a script, and it has none (main)"}},
    };
    for (const auto& row : rows) EXPECT_EQ(problems(row.text), row.problems) << row.name;
    // Listing net while naming hosts: the problem once, and the set still holds net.
    EXPECT_EQ(problems(h + "permissions = [\"net\"]\n[net]\nhosts = [\"x.com\"]\n").size(), 1u);
}

namespace {

// Rules that check nothing: every non-empty list gets one problem saying so.
class UncheckedReachRules final : public ReachRules {
public:
    PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>& hosts) const override {
        if (hosts.empty()) return std::vector<SitePattern>{};
        return std::vector<std::string>{"hosts in [net] can't be checked in this build"};
    }
    PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>& sockets) const override {
        if (sockets.empty()) return std::vector<SocketPattern>{};
        return std::vector<std::string>{"sockets in [ipc] can't be checked in this build"};
    }
    Result<SitePattern> check_url_against_sites(const std::vector<SitePattern>&, std::string_view) const override {
        return make_error("addresses can't be checked in this build");
    }
    bool is_local_host(std::string_view) const override { return false; }
};

const ReachRules& unchecked_reach_rules() {
    static const UncheckedReachRules rules;
    return rules;
}

}  // namespace

TEST(ManifestCheck, StubReachRulesSayTheyCannotCheck) {
    auto r = check_manifest(kHead + "[net]\nhosts = [\"example.com\"]\n", unchecked_reach_rules());
    auto* p = std::get_if<std::vector<std::string>>(&r);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, std::vector<std::string>{"hosts in [net] can't be checked in this build"});
    EXPECT_TRUE(std::holds_alternative<PluginManifest>(check_manifest(kHead, unchecked_reach_rules())));
}

TEST(ManifestCheck, TheDefaultRulesReadSitesAndSockets) {
    auto ok = check_manifest(kHead + "[net]\nhosts = [\" API.Example.com \", \"*.example.org\"]\n"
                                     "[ipc]\nsockets = [\"run:app-*\"]\n");
    auto* m = std::get_if<PluginManifest>(&ok);
    ASSERT_TRUE(m) << ::testing::PrintToString(std::get<std::vector<std::string>>(ok));
    auto bad = check_manifest(kHead + "[net]\nhosts = [\"*.com\"]\n[ipc]\nsockets = [\"run:docker_engine\"]\n");
    auto* p = std::get_if<std::vector<std::string>>(&bad);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::vector<std::string>{
                      "host “*.com” in [net]: a * covers the subdomains of a site's own name, like *.example.com",
                      "socket “run:docker_engine” in [ipc]: tavrik never opens that one (docker_engine)"}));
}

TEST(ManifestCheck, HeardCountLimit) {
    std::string hears;
    for (int i = 0; i < 40; ++i) hears += "\"p.n" + std::to_string(i % 30) + "\", ";
    auto thirty = problems(kHead + "[plugins]\nhears = [" + hears + "]\n");
    EXPECT_EQ(thirty.size(), 10u);  // ten repeats, no count problem
    hears.clear();
    for (int i = 0; i < 33; ++i) hears += "\"p.n" + std::to_string(i) + "\", ";
    EXPECT_EQ(problems(kHead + "[plugins]\nhears = [" + hears + "]\n"),
              std::vector<std::string>{"it hears 33 plugins; a plugin hears at most 32"});
}

TEST(ContributionChecks, RowsOfProblems) {
    PermissionSet none;
    std::vector<SitePattern> sites{{"example.com", "example.com"}};
    CheckFacts facts{true, &none, &sites, &kRules};

    std::vector<LanguageSpec> langs(9, LanguageSpec{{"x"}, "c"});
    for (std::size_t i = 0; i < langs.size(); ++i) langs[i].names = {"l" + std::to_string(i)};
    langs[1].names = {"l0", "Bad"};
    langs[2].line_comments = {"//"};
    langs[3].like.reset();
    langs[4].like.reset();
    langs[4].strings = {"\"", "abcde", "a b", "éééé"};
    EXPECT_EQ(check_languages(langs),
              (std::vector<std::string>{"it adds 9 languages; 8 at most", "“l0” names two languages",
                                        "“Bad” can't name a language (lowercase letters, digits, - _ + . #)",
                                        "language “l2” is like another, so it lists no words or marks",
                                        "language “l3” needs to be like another, or list words or marks",
                                        "language “l4”: a mark is 1 to 4 characters without spaces, not “abcde”",
                                        "language “l4”: a mark is 1 to 4 characters without spaces, not “a b”"}));

    EXPECT_EQ(check_math_macro("\\R", std::string(512, 'x')), std::nullopt);
    EXPECT_EQ(check_math_macro("\\R", std::string(513, 'x')), "math macro “\\R” must stand for 1 to 512 characters");
    EXPECT_EQ(check_math_macro("\\R", "  "), "math macro “\\R” must stand for 1 to 512 characters");
    EXPECT_EQ(check_math_macro("R2", "x"), "math macro “R2”: a name is letters only, like \\R");

    SpellingSpec spelling{{"ok", "a b", std::string(65, 'w')}, {"d/en.AFF", "d/en.dic"}};
    EXPECT_EQ(check_spelling(spelling),
              (std::vector<std::string>{"[spelling] word “a b”: one word, with no spaces, of at most 64 letters",
                                        "[spelling] word “" + std::string(65, 'w') + "”: one word, with no spaces, of at most 64 letters",
                                        "[spelling] dictionary “d/en.dic”: a Hunspell dictionary's .aff, its .dic beside it"}));
    SpellingSpec many;
    many.words.assign(5001, "w");
    EXPECT_EQ(check_spelling(many), std::vector<std::string>{"[spelling] has 5001 words; 5000 at most"});

    Problems out;
    check_icons({IconSpec{"drawn"}, IconSpec{"pic", "a.jpg"}, IconSpec{"drawn"}}, facts, out);
    EXPECT_EQ(out, (Problems{"icon “pic”: its file is an SVG or a PNG", "there are two icons called “drawn”"}));

    out.clear();
    AccountSpec acc{"acc", "Acc", "https://example.com/a", "https://example.com/t", "c", {}, {}, {"example.com", "other.com"}};
    check_accounts({acc}, facts, out);
    EXPECT_EQ(out, (Problems{"account “acc”: its token goes only to sites in [net], and “other.com” isn't one",
                             "its accounts take the “accounts” permission"}));

    out.clear();
    check_opens({OpensSpec{{"text"}, {"log"}, "code"}, OpensSpec{{"sound"}, {".log", "md", "zip"}, "web", std::string(" ")}}, out);
    EXPECT_EQ(out, (Problems{"opens: there's no view “web” (there's code)",
                             "opens: “sound” isn't a kind of text file (code, shell, data, text, or * for all of them)",
                             "opens: “.log” isn't an extension (letters and digits, without its dot)",
                             "opens: “md” files are tavrik's own to open",
                             "opens: “zip” files aren't text, to open in a view for text",
                             "opens: its label is 1 to 40 characters"}));

    out.clear();
    check_stamps({StampSpec{"a.excalidrawlib"}, StampSpec{"a.excalidrawlib"}, StampSpec{"b.json"}, StampSpec{"../c.excalidrawlib"}}, out);
    EXPECT_EQ(out, (Problems{"stamps: “a.excalidrawlib” is named twice", "stamps: “b.json” is an Excalidraw library (.excalidrawlib)",
                             "stamps: “../c.excalidrawlib” isn't a path inside the plugin's folder"}));

    out.clear();
    PermissionSet with_sound;
    with_sound.insert(Permission::Sound);
    CheckFacts sound_facts{true, &none, &sites, &kRules};
    check_sounds({SoundSpec{"ding", "ding.mp4"}}, sound_facts, out);
    EXPECT_EQ(out, (Problems{"sound “ding”: “ding.mp4” is a WAV, MP3, FLAC or Ogg file, or isn't a sound",
                             "it names sounds in [[sounds]]: playing them takes the “sound” permission"}));
}
