// The script enumerations: their name tables against the rules that derive identifiers and
// names, the texts that differ from the rules, key lookups and methods, and registration.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "script/compiler.h"
#include "script/names.h"
#include "script/vm.h"

namespace tavrik::script {
namespace {

// "arrow-up" -> ArrowUp, "tab_bar" -> TabBar, "table.row_above" -> TableRowAbove.
std::string identifier_from_id(std::string_view id) {
    std::string out;
    bool start = true;
    for (char c : id) {
        if (c == '-' || c == '_' || c == '.') {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return out;
}

// ArrowDown -> "arrow-down", F12 -> "f12", Num7 -> "7".
std::string key_name_from_identifier(std::string_view v) {
    if (v.size() == 4 && v.substr(0, 3) == "Num") return std::string(v.substr(3));
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isupper(static_cast<unsigned char>(v[i])) && i > 0) out += '-';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(v[i])));
    }
    return out;
}

TEST(ScriptNames, EveryTableHasOneDistinctTextPerVariant) {
    const std::size_t counts[] = {27, 109, 55, 5, 4, 7, 162, 18, 7, 117, 3, 5};
    for (std::size_t e = 0; e < kScriptEnumCount; ++e) {
        const ScriptEnumInfo& info = kScriptEnums[e];
        SCOPED_TRACE(std::string(info.module) + "::" + std::string(info.name));
        EXPECT_EQ(info.variants.size(), counts[e]);
        EXPECT_EQ(std::set<std::string_view>(info.variants.begin(), info.variants.end()).size(), info.variants.size());
        if (info.module == "tavrik::ipc") {
            EXPECT_TRUE(info.texts.empty());
            continue;
        }
        ASSERT_EQ(info.texts.size(), info.variants.size());
        EXPECT_EQ(std::set<std::string_view>(info.texts.begin(), info.texts.end()).size(), info.texts.size());
    }
}

TEST(ScriptNames, IdentifiersFollowTheirIdsByTheRule) {
    for (std::size_t i = 0; i < name_tables::kIconIds.size(); ++i)
        EXPECT_EQ(identifier_from_id(name_tables::kIconIds[i]), name_tables::kIconVariants[i]);
    for (std::size_t i = 0; i < name_tables::kColorKeys.size(); ++i)
        EXPECT_EQ(identifier_from_id(name_tables::kColorKeys[i]), name_tables::kColorVariants[i]);
    for (std::size_t i = 0; i < name_tables::kKeyNames.size(); ++i)
        EXPECT_EQ(key_name_from_identifier(name_tables::kKeyVariants[i]), name_tables::kKeyNames[i]);
    // Commands: 94 follow the rule, 51 bear names of their own.
    std::size_t own = 0;
    for (std::size_t i = 0; i < name_tables::kCommandIds.size(); ++i)
        own += identifier_from_id(name_tables::kCommandIds[i]) != name_tables::kCommandVariants[i];
    EXPECT_EQ(own, 51u);
    // Zones: the plain-data name as capitalised words, "Menu" added for the ten menus.
    for (std::size_t i = 0; i < name_tables::kZoneNames.size(); ++i)
        EXPECT_EQ(identifier_from_id(name_tables::kZoneNames[i]) + (i < 10 ? "Menu" : ""),
                  name_tables::kZoneVariants[i]);
}

TEST(ScriptNames, TextsOfSingleVariants) {
    struct Row {
        std::string_view got, want;
    };
    const Row rows[] = {
        {key_name(Key::Num5), "5"},
        {key_name(Key::PageUp), "page-up"},
        {key_name(Key::OpenCurlyBracket), "open-curly-bracket"},
        {key_name(Key::F35), "f35"},
        {key_name(Key::Questionmark), "questionmark"},
        {key_name(Key::IntlBackslash), "intl-backslash"},
        {icon_id(Icon::Plus), "plus"},
        {icon_id(Icon::FileArchive), "file-archive"},
        {icon_id(Icon::EyeOff), "eye-off"},
        {icon_id(static_cast<Icon>(12)), "sidebar"},
        {color_key(Color::OnAccent), "on_accent"},
        {color_key(Color::Bg), "bg"},
        {color_key(Color::Heading), "heading"},
        {color_key(static_cast<Color>(static_cast<int>(Color::Heading) + 1)), "accent"},
        {command_id(Command::NewNote), "new_note"},
        {command_id(Command::CheckForUpdates), "app.check_updates"},
        {command_id(Command::BoardSelectTool), "board.tool.select"},
        {command_id(Command::Heading1), "heading_1"},
        {command_id(static_cast<Command>(144)), "table.sort_descending"},
        {command_id(static_cast<Command>(126)), "select_all"},
        {command_id(static_cast<Command>(23)), "note.copy_path"},
        {method_name(Method::Delete), "DELETE"},
        {method_name(Method::Patch), "PATCH"},
        {side_name(Side::Above), "above"},
        {tone_name(Tone::Tag), "tag"},
        {tone_name(Tone::Primary), "primary"},
        {event_name(Event::AnyNote), "note.*"},
        {event_name(Event::SecondInstance), "app.second_instance"},
        {event_name(Event::AnySound), "sound.*"},
        {key_source_name(KeySource::Field), "field"},
        {closed_name(IpcClosed::TooMuch), "too-much"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
    EXPECT_EQ(name_tables::kCommandVariants[126], "SelectAll");
    EXPECT_EQ(name_tables::kCommandVariants[23], "CopyPath");
    for (std::string_view k : name_tables::kColorKeys) EXPECT_NE(k, "math");
}

// Plugins name commands by these variants and numbers: the table may gain rows and move them,
// but every variant keeps its name, its number and its id.
TEST(ScriptNames, CommandVariantsStayAsPluginsKnowThem) {
    std::ifstream in(std::filesystem::path(TAVRIK_TEST_DATA) / "command_variants.txt");
    ASSERT_TRUE(in);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        ASSERT_LT(number, name_tables::kCommandVariants.size()) << line;
        EXPECT_EQ(name_tables::kCommandVariants[number], line.substr(0, blank)) << number;
        EXPECT_EQ(name_tables::kCommandIds[number], line.substr(blank + 1)) << number;
        ++number;
    }
    EXPECT_GE(number, 162u);
}

TEST(ScriptNames, ZonePlaceKeysDifferFromTheirNamesForSevenPlaces) {
    struct Row {
        Zone zone;
        std::string_view key, name;
    };
    const Row rows[] = {
        {Zone::NoteMenu, "note", "note"},
        {Zone::TagMenu, "tag", "tag"},
        {Zone::BoardCardMenu, "board-card", "board-card"},
        {Zone::TitlebarLeft, "titlebar/left", "titlebar-left"},
        {Zone::TitlebarRight, "titlebar/right", "titlebar-right"},
        {Zone::BoardTray, "tray", "board-tray"},
        {Zone::DrawingTray, "drawing-tray", "drawing-tray"},
        {Zone::NotesHeading, "header/notes", "notes-heading"},
        {Zone::TagsHeading, "header/tags", "tags-heading"},
        {Zone::NotesHeadingMenu, "heading/notes", "notes-heading-menu"},
        {Zone::TagsHeadingMenu, "heading/tags", "tags-heading-menu"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(zone_place_key(r.zone), r.key);
        EXPECT_EQ(zone_name(r.zone), r.name);
    }
    int differ = 0;
    for (std::size_t i = 0; i < 18; ++i) differ += zone_place_key(static_cast<Zone>(i)) != zone_name(static_cast<Zone>(i));
    EXPECT_EQ(differ, 7);
}

TEST(ScriptNames, KeysByNameAndTheirTests) {
    struct Row {
        std::string_view name;
        std::optional<Key> key;
    };
    const Row rows[] = {
        {"arrow-down", Key::ArrowDown}, {"5", Key::Num5}, {"q", Key::Q}, {"f12", Key::F12},
        {"Q", std::nullopt},            {"ArrowDown", std::nullopt}, {"", std::nullopt},
        {" enter", std::nullopt},       {"f36", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(key_by_name(r.name), r.key) << r.name;

    struct Kinds {
        Key key;
        bool modifier, letter, digit;
    };
    const Kinds kinds[] = {
        {Key::A, false, true, false},          {Key::Z, false, true, false},
        {Key::Num0, false, false, true},       {Key::Num9, false, false, true},
        {Key::F1, false, false, false},        {Key::ShiftLeft, true, false, false},
        {Key::SuperRight, true, false, false}, {Key::IntlBackslash, false, false, false},
        {Key::Tab, false, false, false},
    };
    for (const Kinds& k : kinds) {
        SCOPED_TRACE(key_name(k.key));
        EXPECT_EQ(key_is_modifier(k.key), k.modifier);
        EXPECT_EQ(key_is_letter(k.key), k.letter);
        EXPECT_EQ(key_is_digit(k.key), k.digit);
    }
    EXPECT_EQ(key_source_for_place("field"), KeySource::Field);
    EXPECT_EQ(key_source_for_place("plugin"), KeySource::Plugin);
    EXPECT_THROW(key_source_for_place("nowhere"), std::logic_error);
}

// ---- with the engine ----

struct Engine {
    std::shared_ptr<Context> ctx = default_context();
    CompileOutput out;
    std::string error;

    explicit Engine(const std::string& src) {
        Module root({"tavrik"});
        EXPECT_TRUE(install_script_enum(root, ScriptEnum::Event));
        EXPECT_TRUE(install_script_enums(root));
        EXPECT_TRUE(ctx->install(std::move(root)));
        Module ipc({"tavrik", "ipc"});
        EXPECT_TRUE(install_script_enum(ipc, ScriptEnum::IpcEvent));
        EXPECT_TRUE(install_script_enum(ipc, ScriptEnum::IpcClosed));
        EXPECT_TRUE(ctx->install(std::move(ipc)));
        out = compile(Source{"t.rn", src, ""}, *ctx, nullptr);
        for (const Diagnostic& d : out.diagnostics) {
            if (d.severity == Severity::Error && error.empty()) error = place_text(out.sources, d.span) + ": " + d.message;
        }
    }
};

TEST(ScriptNames, ScriptsMatchVariantsAndCallTheKeyMethods) {
    Engine e(
        "use tavrik::{Key, Tone, Side, ipc};\n"
        "fn tone(t) { match t { Tone::Plain => \"plain\", Tone::Soft => \"soft\", _ => \"other\" } }\n"
        "pub fn main() { [tone(Tone::Soft), tone(Tone::Tag), Key::A.is_letter(), Key::A.is_digit(),\n"
        "  Key::Num0.is_digit(), Key::SuperLeft.is_modifier(), Key::F1.is_letter()] }\n"
        "pub fn values() { [Side::Left, \"left\", ipc::Closed::Idle, Key::PageUp] }\n"
        "pub fn wrong() { Side::Left.is_letter() }\n");
    ASSERT_TRUE(e.out.unit) << e.error;
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(e.out.unit, e.ctx);
    CallResult r = vm.call(*vm.function("main"), {});
    ASSERT_TRUE(r.ok) << describe(r.error);
    std::string text;
    ASSERT_TRUE(vm.debug(r.value, text));
    EXPECT_EQ(text, "[\"soft\", \"other\", true, false, true, true, false]");

    CallResult values = vm.call(*vm.function("values"), {});
    ASSERT_TRUE(values.ok);
    const auto& items = static_cast<const ListObj*>(values.value.obj())->items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(enum_value_name(*e.ctx, items[0]), "left");
    EXPECT_EQ(enum_value_name(*e.ctx, items[1]), std::nullopt);  // a text is no variant
    EXPECT_EQ(enum_value_name(*e.ctx, items[2]), std::nullopt);  // socket enumerations have no text
    EXPECT_EQ(enum_value_name(*e.ctx, items[3]), "page-up");
    std::optional<EnumValue> closed = script_enum_value(*e.ctx, items[2]);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->type, ScriptEnum::IpcClosed);
    EXPECT_EQ(closed->variant, static_cast<std::size_t>(IpcClosed::Idle));

    CallResult wrong = vm.call(*vm.function("wrong"), {});
    ASSERT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error.kind, ErrorKind::Method);

    EXPECT_EQ(Engine("use tavrik::Zone; pub fn main() { Zone::Nowhere }").error.empty(), false);
}

TEST(ScriptNames, RegistrationOrderAndKeyMethodDocs) {
    Module root({"tavrik"});
    ASSERT_TRUE(install_script_enums(root));
    std::vector<std::string> names;
    for (const Module::Entry& entry : root.entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Method", "Command", "KeySource", "Key", "Icon", "Side", "Tone",
                                               "Zone", "Color"}));
    const HostType& key = root.types[static_cast<std::size_t>(root.entries[3].type)];
    ASSERT_EQ(key.methods.size(), 3u);
    // Registered in the order is_modifier, is_letter, is_digit.
    EXPECT_LT(key.methods.at("is_modifier"), key.methods.at("is_letter"));
    EXPECT_LT(key.methods.at("is_letter"), key.methods.at("is_digit"));
    const NativeFunction& modifier = root.natives[static_cast<std::size_t>(key.methods.at("is_modifier"))];
    EXPECT_EQ(modifier.arg_names, std::vector<std::string>{"self"});
    EXPECT_EQ(modifier.docs, (std::vector<std::string>{
                                 " Whether it's Shift, Ctrl, Alt or Cmd itself, left or right: held for",
                                 " another key. `key.is_modifier()`."}));
    EXPECT_EQ(root.natives[static_cast<std::size_t>(key.methods.at("is_digit"))].docs,
              std::vector<std::string>{" Whether it's a digit, `Key::Num0` to `Key::Num9`. `key.is_digit()`."});
    for (const HostType& t : root.types) EXPECT_TRUE(t.docs.empty());

    // A second registration is the engine's conflict.
    EXPECT_FALSE(install_script_enums(root));
}

}  // namespace
}  // namespace tavrik::script
