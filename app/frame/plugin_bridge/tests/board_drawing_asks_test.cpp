// Boards and drawings changed by plugin scripts, on small fixture files in a headless App:
// every refusal leaves the file byte for byte, foreign members survive, open tabs take the
// change as an undo step and leave the file alone.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/frame/plugin_bridge/board_asks.h"
#include "app/frame/plugin_bridge/document_paths.h"
#include "app/frame/plugin_bridge/drawing_asks.h"
#include "app/frame/plugin_bridge/plugin_asks.h"
#include "app/area/editors/plugin_trays.h"
#include "app/plugins/plugin_table.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "plugin/grants.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/board_card_kind.h"
#include "app/tests/app_fixture.h"
#include "core/excalidraw/element_edits.h"
#include "core/json/json_read.h"
#include "script/services/data_formats.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

namespace ask = script::ask;
namespace answer = script::answer;
namespace bc = script::board_change;
namespace dc = script::drawing_change;
using testing_app::read_file;
using testing_app::write_file;

std::string ask_failure(const script::AskAnswer& a) {
    const auto* f = std::get_if<answer::Failed>(&a);
    return f ? f->reason : std::string();
}
std::optional<PlainData> ask_data(const script::AskAnswer& a) {
    const auto* d = std::get_if<answer::Data>(&a);
    if (!d) return std::nullopt;
    return d->value;
}
JsonValue parsed_json(const std::string& text) {
    Result<JsonValue> read = read_json(text);
    EXPECT_TRUE(read) << text;
    return read ? *read : JsonValue();
}

// A board another program wrote: a key of its own at the top and on a card.
constexpr const char* kPlans = R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":50,"mood":"calm"},)"
                               R"({"id":"b","type":"text","text":"B","x":200,"y":0,"width":100,"height":50}],)"
                               R"("edges":[{"id":"e1","fromNode":"a","toNode":"b"}],"made_by":"other app"})";

struct BoardDrawingAsksTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        write_file(vault / "Plans.canvas", kPlans);
        write_file(vault / "Sketch.excalidraw",
                   R"({"type":"excalidraw","version":2,"elements":[{"id":"r1","type":"rectangle","x":1,"y":2,"width":3,"height":4}],)"
                   R"("appState":{"viewBackgroundColor":"#fff"},"files":{"f":{"kept":true}}})");
        build();
        settle();
    }
    script::AskAnswer board(const std::string& path, script::BoardChange change, const std::string& plugin = "p.one") {
        Result<std::filesystem::path> full = plugin_board_path(*app, path);
        if (!full) return answer::Failed{full.error()};
        return handle_board_ask(*app, plugin, *full, change);
    }
    script::AskAnswer drawing(const std::string& path, script::DrawingChange change, std::uint64_t now = 1000) {
        Result<std::filesystem::path> full = plugin_drawing_path(*app, path);
        if (!full) return answer::Failed{full.error()};
        return handle_drawing_ask(*app, "p.one", *full, change, now);
    }
    script::AskAnswer ask_app(script::AppAsk q) { return answer_plugin_ask(*app, "p.one", q, 1.0); }
};

TEST_F(BoardDrawingAsksTest, ScriptPathsGetTheirKindsExtensionOrAreRefused) {
    struct Row {
        bool board;
        std::string text;
        std::string vault_path;  // empty: refused with `error`
        std::string error;
    };
    const std::vector<Row> rows = {
        {true, "Plans", "Plans.canvas", ""},
        {true, "./././Plans", "Plans.canvas", ""},
        {true, "  Plans.CANVAS ", "Plans.CANVAS", ""},
        {true, "Plans.old", "Plans.old.canvas", ""},
        {true, "Welcome.md", "", "“Welcome.md” isn't a board (a .canvas file)"},
        {true, "Sketch.excalidraw", "", "“Sketch.excalidraw” isn't a board (a .canvas file)"},
        {true, "../Outside", "", "“../Outside” isn't a path in the vault"},
        {true, "a\\b", "", "“a\\b” isn't a path in the vault"},
        {false, "Scan.PDF", "", "“Scan.PDF” isn't a drawing (an .excalidraw file)"},
        {false, "Scan.pdfx", "Scan.pdfx.excalidraw", ""},
        {false, "Photo.png", "", "“Photo.png” isn't a drawing (an .excalidraw file)"},
        {false, "Song.mp3", "", "“Song.mp3” isn't a drawing (an .excalidraw file)"},
        {false, "Ideas/Sketch", "Ideas/Sketch.excalidraw", ""},
    };
    for (const Row& row : rows) {
        Result<std::filesystem::path> got = row.board ? plugin_board_path(*app, row.text) : plugin_drawing_path(*app, row.text);
        if (row.vault_path.empty()) {
            EXPECT_FALSE(got) << row.text;
            if (!got) {
                EXPECT_EQ(got.error(), row.error);
            }
        } else {
            ASSERT_TRUE(got) << row.text << ": " << got.error();
            EXPECT_EQ(*got, vault / row.vault_path) << row.text;
        }
    }
    App none;
    EXPECT_EQ(plugin_board_path(none, "Plans").error(), "there's no vault open");
    EXPECT_EQ(plugin_drawing_path(none, "Plans").error(), "there's no vault open");
}

TEST_F(BoardDrawingAsksTest, FilesToShowAsTextAreFoundOrRefusedAndOpenInATab) {
    write_file(vault / "tools" / "run.py", "print(1)\n");
    write_file(vault / "blob.dat", std::string("a\0b", 3));
    write_file(vault / "Photo.png", "not really");
    struct Row {
        std::string text;
        std::string vault_path;  // empty: refused with `error`
        std::string error;
    };
    const std::vector<Row> rows = {
        {"Welcome", "Welcome.md", ""},
        {"./tools/run.py", "tools/run.py", ""},
        {"Projects/Plan.md", "Projects/Plan.md", ""},
        {"Nothing", "", "there's no file “Nothing”"},
        {"Plans.canvas", "", "“Plans.canvas” opens with boards::open or drawings::open"},
        {"Sketch.excalidraw", "", "“Sketch.excalidraw” opens with boards::open or drawings::open"},
        {"Photo.png", "", "“Photo.png” isn't text to show in a tab"},
        {"blob.dat", "", "“blob.dat” isn't text to show in a tab"},
        {"../outside.txt", "", "“../outside.txt” isn't a path in the vault"},
    };
    for (const Row& row : rows) {
        Result<std::filesystem::path> got = plugin_text_file_path(*app, row.text);
        if (row.vault_path.empty()) {
            EXPECT_FALSE(got) << row.text;
            if (!got) {
                EXPECT_EQ(got.error(), row.error);
            }
        } else {
            ASSERT_TRUE(got) << row.text << ": " << got.error();
            EXPECT_EQ(*got, vault / row.vault_path) << row.text;
        }
    }

    EXPECT_EQ(ask_failure(ask_app(ask::ShowNoteAs{"Welcome", true, true, "markdown"})),
              "“Welcome” is a note, and opens as one, not as code");
    EXPECT_EQ(ask_failure(ask_app(ask::ShowNoteAs{"tools/run.py", true, true, "python"})), "");
    bool shown = false;
    for (const OpenNote& note : app->notes) shown = shown || note.path == vault / "tools" / "run.py";
    EXPECT_TRUE(shown);
}

TEST_F(BoardDrawingAsksTest, ACardAddedToAClosedBoardIsWrittenAndKeepsWhatAnotherProgramPutThere) {
    const std::optional<PlainData> id = ask_data(board("Plans", bc::AddCard{"{}"}));
    ASSERT_TRUE(id);
    ASSERT_TRUE(id->as_text());
    EXPECT_TRUE(std::regex_match(*id->as_text(), std::regex("[0-9a-f]{16}"))) << *id->as_text();

    const JsonValue file = parsed_json(read_file(vault / "Plans.canvas"));
    EXPECT_EQ(file["made_by"], "other app");
    ASSERT_EQ(file["nodes"].size(), 3u);
    EXPECT_EQ(file["nodes"][0]["mood"], "calm");
    const JsonValue& added = file["nodes"][2];
    EXPECT_EQ(added["id"], *id->as_text());
    EXPECT_EQ(added["type"], "text");
    EXPECT_EQ(added["x"], 0);
    EXPECT_EQ(added["y"], 0);
    EXPECT_EQ(file["edges"].size(), 1u);

    // An id only an arrow has is free for a card.
    EXPECT_EQ(*ask_data(board("Plans", bc::AddCard{R"({"id":"e1","text":"named"})"}))->as_text(), "e1");
}

TEST_F(BoardDrawingAsksTest, EveryRefusedBoardChangeLeavesTheFileAsItWas) {
    register_board_card_kind(*app, BoardCardKind{"p.two", "task", "Task", std::nullopt, PlainData(ValueMap{}), 200, 100});
    struct Row {
        std::string path;
        script::BoardChange change;
        std::string error;  // a prefix of the answer
    };
    const std::vector<Row> rows = {
        {"Missing", bc::AddCard{"{}"}, "there's no board “Missing”"},
        {"Plans", bc::AddCard{"{"}, "parse error at line 1, column 2"},
        {"Plans", bc::AddCard{"[1]"}, "a card is an object of its fields"},
        {"Plans", bc::AddCard{R"({"card":5})"}, "its card is the key of one of its kinds of card"},
        {"Plans", bc::AddCard{R"({"card":"task"})"}, "it has no kind of card “task”"},
        {"Plans", bc::AddCard{R"({"id":"a"})"}, "the board has a card “a” already"},
        {"Plans", bc::Connect{R"({"fromNode":"a"})"}, "an arrow needs fromNode and toNode"},
        {"Plans", bc::Connect{"nope"}, "an arrow needs fromNode and toNode"},
        {"Plans", bc::Connect{R"({"fromNode":"e1","toNode":"b"})"}, "an arrow goes from one card on the board to another"},
        {"Plans", bc::UpdateItem{"a", "[]"}, "what's changed is an object of fields"},
        {"Plans", bc::UpdateItem{"a", "{"}, "parse error"},
        {"Plans", bc::UpdateItem{"zz", "{}"}, "the board has no card or arrow “zz”"},
        {"Plans", bc::UpdateItem{"e1", R"({"toNode":null})"}, "an arrow needs fromNode and toNode"},
    };
    for (const Row& row : rows) {
        const std::string got = ask_failure(board(row.path, row.change));
        EXPECT_TRUE(got.starts_with(row.error)) << "got " << got << ", wanted " << row.error;
    }
    EXPECT_EQ(read_file(vault / "Plans.canvas"), kPlans);
    EXPECT_FALSE(std::filesystem::exists(vault / "Missing.canvas"));
}

TEST_F(BoardDrawingAsksTest, PluginCardsCarryTheirDataUnderTavrikAndScriptsSeeItAsData) {
    ValueMap defaults;
    defaults["done"] = PlainData(false);
    register_board_card_kind(*app, BoardCardKind{"p.one", "task", "A task", std::nullopt, PlainData(defaults), 220, 80});
    const std::string id = *ask_data(board("Plans", bc::AddCard{R"({"card":"task","x":5})"}))->as_text();

    JsonValue file = parsed_json(read_file(vault / "Plans.canvas"));
    const JsonValue& card = file["nodes"][2];
    EXPECT_EQ(card["text"], "A task");
    EXPECT_EQ(card["width"], 220);
    EXPECT_EQ(card["x"], 5);
    EXPECT_FALSE(card.contains("card"));
    EXPECT_EQ(card["tavrik"], parsed_json(R"({"card":"p.one/task","data":{"done":false}})"));

    // What a script reads: the plugin data at the top, the tavrik object kept.
    const PlainData read = *ask_data(ask_app(ask::ReadBoard{"Plans"}));
    const ValueList& nodes = *read.as_map()->at("nodes").as_list();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2].as_map()->at("data"), PlainData(defaults));
    EXPECT_TRUE(nodes[2].as_map()->contains("tavrik"));
    EXPECT_EQ(read.as_map()->at("edges").as_list()->size(), 1u);

    // data goes into the plugin data of a plugin card, to the top of a plain one; id never
    // changes and null removes a key.
    EXPECT_TRUE(std::holds_alternative<answer::Done>(board("Plans", bc::UpdateItem{id, R"({"data":{"done":true},"id":"x"})"})));
    EXPECT_TRUE(std::holds_alternative<answer::Done>(board("Plans", bc::UpdateItem{"a", R"({"data":1,"mood":null})"})));
    file = parsed_json(read_file(vault / "Plans.canvas"));
    EXPECT_EQ(file["nodes"][2]["id"], id);
    EXPECT_EQ(file["nodes"][2]["tavrik"]["data"], parsed_json(R"({"done":true})"));
    EXPECT_FALSE(file["nodes"][2].contains("data"));
    EXPECT_EQ(file["nodes"][0]["data"], 1);
    EXPECT_FALSE(file["nodes"][0].contains("mood"));

    unregister_board_card_kind(*app, "p.one", "task");
    EXPECT_EQ(ask_failure(board("Plans", bc::AddCard{R"({"card":"task"})"})), "it has no kind of card “task”");
}

TEST_F(BoardDrawingAsksTest, ArrowsGoWithTheirCardsAndNewOnesJoinTwoCards) {
    const std::optional<PlainData> arrow = ask_data(board("Plans", bc::Connect{R"({"fromNode":"b","toNode":"a","label":"back"})"}));
    ASSERT_TRUE(arrow);
    JsonValue file = parsed_json(read_file(vault / "Plans.canvas"));
    ASSERT_EQ(file["edges"].size(), 2u);
    EXPECT_EQ(file["edges"][1]["label"], "back");

    EXPECT_TRUE(std::holds_alternative<answer::Done>(board("Plans", bc::RemoveItems{{"a", "nothing"}})));
    file = parsed_json(read_file(vault / "Plans.canvas"));
    ASSERT_EQ(file["nodes"].size(), 1u);
    EXPECT_EQ(file["nodes"][0]["id"], "b");
    EXPECT_TRUE(file["edges"].empty()) << file.dump();
    EXPECT_EQ(file["made_by"], "other app");
}

TEST_F(BoardDrawingAsksTest, ABoardThatCantBeReadWhollyIsNeverWrittenOver) {
    // Not UTF-8: unreadable, not missing, so a whole-board write refuses too.
    const std::string garbled = "\xff\xfe{}";
    write_file(vault / "Broken.canvas", garbled);
    EXPECT_NE(ask_failure(ask_app(ask::WriteBoard{"Broken", R"({"nodes":[],"edges":[]})"})), "");
    EXPECT_EQ(read_file(vault / "Broken.canvas"), garbled);
    // Not a board: the reader's error.
    write_file(vault / "Text.canvas", "[1,2]");
    EXPECT_EQ(ask_failure(ask_app(ask::WriteBoard{"Text", "{}"})), "it isn't a canvas file");
    EXPECT_EQ(read_file(vault / "Text.canvas"), "[1,2]");
    // A board with an entry that is no card would lose it on writing.
    const std::string lossy = R"({"nodes":[5,{"id":"a","type":"text","text":"A"}],"edges":[]})";
    write_file(vault / "Lossy.canvas", lossy);
    EXPECT_NE(ask_failure(board("Lossy", bc::AddCard{"{}"})).find("can't read"), std::string::npos);
    EXPECT_EQ(read_file(vault / "Lossy.canvas"), lossy);

    // A missing board is made, folders and all.
    EXPECT_TRUE(std::holds_alternative<answer::Done>(
        ask_app(ask::WriteBoard{"New/Made", R"({"nodes":[{"id":"n","type":"text","text":"hi"}],"edges":[]})"})));
    EXPECT_EQ(parsed_json(read_file(vault / "New" / "Made.canvas"))["nodes"][0]["text"], "hi");
}

TEST_F(BoardDrawingAsksTest, AnOpenBoardTakesTheChangeAsOneUndoStepAndLeavesTheFile) {
    open_vault_file(*app, vault / "Plans.canvas", 1.0);
    ASSERT_EQ(app->boards.size(), 1u);
    const Board* shown = app->boards[0].editor->board();
    ASSERT_NE(shown, nullptr);
    const std::size_t undo_before = shown->undo.size();

    const std::string id = *ask_data(board("Plans", bc::AddCard{R"({"text":"from a plugin"})"}))->as_text();
    EXPECT_EQ(read_file(vault / "Plans.canvas"), kPlans);
    shown = app->boards[0].editor->board();
    EXPECT_EQ(shown->undo.size(), undo_before + 1);
    ASSERT_EQ(shown->nodes.size(), 3u);
    EXPECT_EQ(shown->nodes[2].id, id);
    EXPECT_TRUE(app->boards[0].changed());

    // A script reads the unsaved board.
    const PlainData read = *ask_data(ask_app(ask::ReadBoard{"Plans"}));
    EXPECT_EQ(read.as_map()->at("nodes").as_list()->size(), 3u);
    // A refused change records nothing.
    EXPECT_NE(ask_failure(board("Plans", bc::AddCard{R"({"id":"a"})"})), "");
    EXPECT_EQ(app->boards[0].editor->board()->undo.size(), undo_before + 1);
}

const std::string kRectElement = R"({"type":"rectangle","x":10,"y":10,"width":20,"height":20})";

std::string rect_list(std::size_t n, bool as_drawing) {
    std::string list = "[";
    for (std::size_t i = 0; i < n; ++i) list += (i ? "," : "") + kRectElement;
    list += "]";
    return as_drawing ? R"({"elements":)" + list + "}" : list;
}

TEST_F(BoardDrawingAsksTest, ElementsAddedToAClosedDrawingAreWrittenAndAnswerTheirIds) {
    const std::optional<PlainData> one = ask_data(drawing("Sketch", dc::AddElements{R"({"type":"ellipse","id":"e"})"}));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, PlainData(std::string("e")));
    const std::optional<PlainData> listed = ask_data(drawing("Sketch", dc::AddElements{R"([{"type":"diamond","id":"d"}])"}));
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, PlainData(ValueList{PlainData(std::string("d"))}));

    JsonValue file = parsed_json(read_file(vault / "Sketch.excalidraw"));
    ASSERT_EQ(file["elements"].size(), 3u);
    EXPECT_EQ(file["elements"][1]["id"], "e");
    EXPECT_EQ(file["files"], parsed_json(R"({"f":{"kept":true}})"));
    EXPECT_EQ(file["appState"]["viewBackgroundColor"], "#fff");

    const std::string before = read_file(vault / "Sketch.excalidraw");
    EXPECT_EQ(*ask_data(drawing("Sketch", dc::AddElements{"[]"})), PlainData(ValueList{}));
    EXPECT_TRUE(std::holds_alternative<answer::Done>(drawing("Sketch", dc::RemoveElements{{"nothing"}})));
    EXPECT_EQ(read_file(vault / "Sketch.excalidraw"), before);

    EXPECT_EQ(ask_data(drawing("Sketch", dc::AddElements{rect_list(2000, false)}))->as_list()->size(), 2000u);
    EXPECT_EQ(parsed_json(read_file(vault / "Sketch.excalidraw"))["elements"].size(), 2003u);
}

TEST_F(BoardDrawingAsksTest, RefusedDrawingChangesLeaveTheFileAsItWas) {
    write_file(vault / "Blank.excalidraw", "  \n");
    const std::string sketch = read_file(vault / "Sketch.excalidraw");
    struct Row {
        std::string path;
        script::DrawingChange change;
        std::string error;  // a prefix
    };
    const std::vector<Row> rows = {
        {"Missing", dc::AddElements{kRectElement}, "there's no drawing “Missing”"},
        {"Sketch", dc::AddElements{rect_list(2001, false)}, "at most 2000 elements are added at once"},
        {"Sketch", dc::AddElements{"{"}, "parse error at line 1, column 2"},
        {"Sketch", dc::AddElements{"5"}, "an element is an object"},
        {"Sketch", dc::AddElements{R"({"x":1})"}, "an element is an object with a type"},
        {"Sketch", dc::AddElements{R"([{"type":"line","id":"z"},{"type":"line","id":"z"}])"}, "two elements are given the id “z”"},
        {"Sketch", dc::AddElements{R"({"type":"line","id":"r1"})"}, "the drawing has an element “r1” already"},
        {"Sketch", dc::UpdateElement{"r1", "[1]"}, "an element's fields are an object of them"},
        {"Sketch", dc::UpdateElement{"r1", "{"}, "an element's fields are an object of them"},
        {"Sketch", dc::UpdateElement{"nope", "{}"}, "the drawing has no element “nope”"},
        {"Sketch", dc::UpdateElement{"r1", R"({"x":"far"})"}, "an element's x is a number"},
    };
    for (const Row& row : rows) {
        const std::string got = ask_failure(drawing(row.path, row.change));
        EXPECT_TRUE(got.starts_with(row.error)) << "got " << got << ", wanted " << row.error;
    }
    EXPECT_EQ(read_file(vault / "Sketch.excalidraw"), sketch);
    EXPECT_FALSE(std::filesystem::exists(vault / "Missing.excalidraw"));

    // A blank file is an empty drawing: adding to it writes a whole one.
    EXPECT_TRUE(ask_data(drawing("Blank", dc::AddElements{kRectElement})));
    EXPECT_EQ(parsed_json(read_file(vault / "Blank.excalidraw"))["elements"].size(), 1u);
}

TEST_F(BoardDrawingAsksTest, AnUpdatedElementKeepsItsIdAndIsMarkedChangedAtTheClock) {
    ASSERT_TRUE(std::holds_alternative<answer::Done>(drawing("Sketch", dc::UpdateElement{"r1", R"({"x":50,"id":"other"})"}, 1234567)));
    JsonValue e = parsed_json(read_file(vault / "Sketch.excalidraw"))["elements"][0];
    EXPECT_EQ(e["id"], "r1");
    EXPECT_EQ(e["x"], 50);
    EXPECT_EQ(e["version"], 2);
    EXPECT_EQ(e["updated"], 1234567);
    ASSERT_TRUE(std::holds_alternative<answer::Done>(drawing("Sketch", dc::UpdateElement{"r1", R"({"y":7})"}, 2000000)));
    e = parsed_json(read_file(vault / "Sketch.excalidraw"))["elements"][0];
    EXPECT_EQ(e["version"], 3);
    EXPECT_EQ(e["updated"], 2000000);
}

TEST_F(BoardDrawingAsksTest, AWholeDrawingFromAScriptReplacesTheElementsOnly) {
    struct Row {
        std::string content;
        std::string error;  // empty: written
    };
    const std::vector<Row> rows = {
        {rect_list(20001, true), "a drawing a script writes holds at most 20000 elements"},
        {"[]", "a drawing is #{ elements }, a list of them"},
        {R"({"elements":5})", "a drawing is #{ elements }, a list of them"},
        {R"({"elements":[{"type":"line","id":"q"},{"type":"text","id":"q"}]})", "two elements are given the id “q”"},
        {R"({"elements":[{"type":"ellipse","id":"o"}],"background":5})", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ask_failure(ask_app(ask::WriteDrawing{"Sketch", row.content})), row.error);
    }
    JsonValue file = parsed_json(read_file(vault / "Sketch.excalidraw"));
    ASSERT_EQ(file["elements"].size(), 1u);
    EXPECT_EQ(file["elements"][0]["id"], "o");
    EXPECT_EQ(file["appState"]["viewBackgroundColor"], "#fff") << "a number is no background";
    EXPECT_EQ(file["files"], parsed_json(R"({"f":{"kept":true}})"));

    EXPECT_EQ(ask_failure(ask_app(ask::WriteDrawing{"Made/Big", rect_list(20000, true)})), "");
    EXPECT_EQ(parsed_json(read_file(vault / "Made" / "Big.excalidraw"))["elements"].size(), 20000u);

    // Reading: a missing drawing is nothing, where a missing board is an error.
    EXPECT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::ReadDrawing{"Nowhere"})));
    EXPECT_EQ(ask_failure(ask_app(ask::ReadBoard{"Nowhere"})), "there's no board “Nowhere”");
    const PlainData read = *ask_data(ask_app(ask::ReadDrawing{"Sketch"}));
    EXPECT_EQ(read.as_map()->at("background"), PlainData(std::string("#fff")));
    EXPECT_EQ(read.as_map()->at("elements").as_list()->size(), 1u);
}

// What `drawings::write` gives, read as a whole tree and then element by element: the reader
// that makes each element as its item ends must answer the same, fault for fault.
Result<ScriptDrawing> drawing_from_whole_tree(std::string_view text) {
    Result<JsonValue> read = read_json(text);
    if (!read) return std::move(read).take_error();
    if (!read->is_object() || !read->contains("elements") || !(*read)["elements"].is_array())
        return make_error("a drawing is #{ elements }, a list of them");
    const JsonValue& list = (*read)["elements"];
    if (list.size() > kMaxScriptDrawingElements)
        return make_error("a drawing a script writes holds at most 20000 elements");
    ScriptDrawing out;
    std::set<std::string> ids;
    for (const JsonValue& item : list) {
        Result<DrawingElement> e = element_from_value(item);
        if (!e) return std::move(e).take_error();
        out.elements.push_back(std::move(*e));
    }
    for (const DrawingElement& e : out.elements)
        if (!ids.insert(e.id).second) return make_error("two elements are given the id “" + e.id + "”");
    if (read->contains("background") && (*read)["background"].is_string()) out.background = (*read)["background"];
    return out;
}

TEST(ScriptDrawing, ElementsMadeAsTheyAreReadAnswerAsTheWholeTreeWould) {
    const std::string bad = R"({"type":"blob","x":"far"})";
    std::string lines;
    for (std::size_t i = 0; i < kMaxScriptDrawingElements; ++i) lines += R"(,{"type":"line"})";
    const std::vector<std::string> texts = {
        R"({"elements":[{"type":"line","id":"a","points":[[1,2],[3,4]]},{"type":"text","id":"t","text":"hi"}],)"
        R"("background":"#123","other":{"elements":[5]}})",
        R"({"elements":[{"type":"line","id":"a"},)" + bad + R"(,{"type":5}]})",
        R"({"elements":[[{"type":"line","id":"a"}],{"type":"line","id":"b"}]})",
        R"({"elements":[7]})",
        R"({"elements":[)" + bad + R"(],)",
        R"({"elements":[)" + bad + "]," + R"("elements":[{"type":"ellipse","id":"e"}]})",
        R"({"elements":[{"type":"ellipse","id":"e"}],"elements":3})",
        R"({"elements":[{"type":"ellipse","id":"e"}],"elements":{"a":[]}})",
        R"({"a":{"elements":[{"type":"line","id":"a"}]},"elements":[]})",
        R"({"background":5,"elements":[{"type":"ellipse","id":"e"},{"type":"line","id":"e"}]})",
        R"([{"type":"line","id":"a"}])",
        R"({"elements":[{"type":"line","id":"a","deep":)" + std::string(126, '[') + std::string(126, ']') + "}]}",
        R"({"elements":[{"type":"line","id":"a","deep":)" + std::string(125, '[') + std::string(125, ']') + "}]}",
        // One item over the limit, the first of them no element: the limit is what is said.
        "{\"elements\":[" + bad + lines + "]}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 200));
        const Result<ScriptDrawing> got = drawing_from_script(text), want = drawing_from_whole_tree(text);
        ASSERT_EQ(got.ok(), want.ok()) << (got.ok() ? want.error() : got.error());
        if (!want.ok()) {
            EXPECT_EQ(got.error(), want.error());
            continue;
        }
        EXPECT_EQ(got->elements, want->elements);
        EXPECT_EQ(got->background, want->background);
    }
}

TEST_F(BoardDrawingAsksTest, AWholeDrawingThatChangesNothingLeavesTheFileAsItWas) {
    // Another program's layout and members: written again, the file would change.
    const std::string file =
        R"({"elements":[{"type":"ellipse","id":"o","seed":7,"fontFamily":5},{"type":"diamond","id":"p","seed":8,"fontFamily":5},)"
        R"({"type":"text","id":"t","seed":9,"fontFamily":5,"text":"in p","containerId":"p","width":4,"height":2,"x":-2,"y":-1}],)"
        R"("appState":{"viewBackgroundColor":"#fff"},"mine":1})";
    const std::string elements =
        R"({"type":"ellipse","id":"o","seed":7},{"type":"diamond","id":"p","seed":8},)"
        R"({"type":"text","id":"t","seed":9,"text":"in p","containerId":"p","width":4,"height":2,"x":100,"y":100})";
    struct Row {
        std::string content;
        bool written;
    };
    const std::vector<Row> rows = {
        {"{\"elements\":[" + elements + "]}", false},
        {"{\"elements\":[" + elements + "],\"background\":\"#fff\"}", false},
        {"{\"elements\":[" + elements + "],\"background\":\"#000\"}", true},
        {R"({"elements":[{"type":"ellipse","id":"o","seed":7}]})", true},
        {"{\"elements\":[" + elements + R"(,{"type":"line","id":"l"}]})", true},
        {R"({"elements":[{"type":"ellipse","id":"o","seed":7},{"type":"diamond","id":"p","seed":8,"x":1},)"
         R"({"type":"text","id":"t","seed":9,"text":"in p","containerId":"p","width":4,"height":2}]})", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        write_file(vault / "Same.excalidraw", file);
        EXPECT_EQ(ask_failure(ask_app(ask::WriteDrawing{"Same", row.content})), "");
        const std::string now = read_file(vault / "Same.excalidraw");
        EXPECT_EQ(now != file, row.written);
        EXPECT_EQ(parsed_json(now)["mine"], 1);
    }
}

TEST_F(BoardDrawingAsksTest, AnOpenDrawingTakesTheChangeAndLeavesTheFile) {
    open_vault_file(*app, vault / "Sketch.excalidraw", 1.0);
    ASSERT_EQ(app->drawings.size(), 1u);
    const std::string file = read_file(vault / "Sketch.excalidraw");
    const std::uint64_t revision = app->drawings[0].editor->revision();
    ASSERT_TRUE(ask_data(drawing("Sketch", dc::AddElements{R"({"type":"ellipse","id":"new"})"})));
    EXPECT_EQ(read_file(vault / "Sketch.excalidraw"), file);
    EXPECT_NE(app->drawings[0].editor->revision(), revision);
    EXPECT_NE(app->drawings[0].editor->write_text().find("\"new\""), std::string::npos);
    const PlainData read = *ask_data(ask_app(ask::ReadDrawing{"Sketch"}));
    EXPECT_EQ(read.as_map()->at("elements").as_list()->size(), 2u);
}

TEST_F(BoardDrawingAsksTest, APickSelectsInTheOpenDrawingAndAChangeKeepsWhatIsStillThere) {
    EXPECT_EQ(ask_failure(ask_app(ask::PickDrawing{"Sketch", {"r1"}})), "“Sketch” isn't open, so nothing in it can be picked");
    open_vault_file(*app, vault / "Sketch.excalidraw", 1.0);
    ASSERT_EQ(app->drawings.size(), 1u);
    BoardEditor& editor = *app->drawings[0].editor;
    ASSERT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::PickDrawing{"./Sketch", {"r1"}})));
    EXPECT_EQ(editor.selection(), (std::vector<std::string>{"r1"}));

    ASSERT_TRUE(ask_data(drawing("Sketch", dc::AddElements{R"({"type":"ellipse","id":"e2"})"})));
    EXPECT_EQ(editor.selection(), (std::vector<std::string>{"r1"})) << "adding elements keeps the pick";
    ASSERT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::PickDrawing{"Sketch", {"e2", "r1"}})));
    ASSERT_TRUE(std::holds_alternative<answer::Done>(drawing("Sketch", dc::RemoveElements{{"r1"}})));
    EXPECT_EQ(editor.selection(), (std::vector<std::string>{"e2"})) << "a removed element leaves the selection";
    EXPECT_NE(ask_failure(ask_app(ask::PickDrawing{"Sketch.png", {}})), "") << "a picture is no drawing";
}

TEST_F(BoardDrawingAsksTest, TheBoardAndDrawingInFrontAreAnsweredAndOpenedByPath) {
    EXPECT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::CurrentBoard{}))) << "a note is in front";
    struct Row {
        script::AppAsk question;
        std::string failure;
    };
    for (const Row& row : std::vector<Row>{{ask::ShowBoard{"Missing"}, "there's no board “Missing”"},
                                           {ask::ShowDrawing{"Missing"}, "there's no drawing “Missing”"},
                                           {ask::ShowBoard{"Sketch.excalidraw"}, "“Sketch.excalidraw” isn't a board (a .canvas file)"},
                                           {ask::ShowDrawing{"/Sketch"}, "“/Sketch” isn't a path in the vault"}})
        EXPECT_EQ(ask_failure(ask_app(row.question)), row.failure);

    ASSERT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::ShowBoard{"Plans"})));
    ASSERT_EQ(app->boards.size(), 1u);
    ASSERT_TRUE(app->boards[0].editor->reveal_card("b"));
    const std::optional<PlainData> board = ask_data(ask_app(ask::CurrentBoard{}));
    ASSERT_TRUE(board);
    EXPECT_EQ(script::data_json_text(*board).value(), R"({"path":"Plans.canvas","selected":["b"]})");
    EXPECT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::CurrentDrawing{}))) << "a board is in front";

    ASSERT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::ShowDrawing{"./Sketch"})));
    ASSERT_EQ(app->drawings.size(), 1u);
    app->drawings[0].editor->select_by_ids({"r1"});
    const std::optional<PlainData> drawing = ask_data(ask_app(ask::CurrentDrawing{}));
    ASSERT_TRUE(drawing);
    EXPECT_EQ(script::data_json_text(*drawing).value(), R"({"path":"Sketch.excalidraw","selected":["r1"]})");
    EXPECT_TRUE(std::holds_alternative<answer::Done>(ask_app(ask::CurrentBoard{})));
}

// The drawing tray shows what plugins with the editor grant put in "drawing-tray", the board
// tray what any plugin put in "tray"; a press tells the plugin that put the button there what
// is selected (and, in a drawing, which drawing).
TEST_F(BoardDrawingAsksTest, TheDrawingTrayShowsEditorPluginsButtonsAndAPressReachesThePlugin) {
    PluginTable& table = plugin_table(*app);
    for (const PluginManifest& manifest : {test_plugin_manifest("p.draws", {Permission::Editor, Permission::Ui}),
                                           test_plugin_manifest("p.looks", {Permission::Ui})}) {
        InstalledPlugin installed;
        installed.path = homes.root / "plugins" / manifest.id;
        installed.loaded = manifest;
        table.installed_plugins.push_back(std::move(installed));
        grant_plugin(table.grants, manifest);
    }
    table.place_items = {
        {"p.draws", "tidy", "Tidy up", "drawing-tray", std::nullopt, std::nullopt},
        {"p.looks", "peek", "Peek", "drawing-tray", std::nullopt, std::nullopt},  // no editor grant
        {"p.draws", "board", "On boards", "tray", std::nullopt, std::nullopt},
        {"p.draws", "caps", "Wrong case", "Drawing-tray", std::nullopt, std::nullopt},
        {"p.draws", "count", "Count", "drawing-tray", std::nullopt, std::nullopt},
    };
    std::vector<std::string> keys;
    for (const TrayItem& item : drawing_tray_items(*app)) keys.push_back(item.owner + "/" + item.key + " " + item.hint);
    EXPECT_EQ(keys, (std::vector<std::string>{"p.draws/tidy Tidy up", "p.draws/count Count"}));
    keys.clear();
    for (const TrayItem& item : board_tray_items(*app)) keys.push_back(item.owner + "/" + item.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"p.draws/board"})) << "the board's tray has its own place";

    open_vault_file(*app, vault / "Sketch.excalidraw", 1.0);
    ASSERT_EQ(app->drawings.size(), 1u);
    app->drawings[0].editor->select_all();
    press_drawing_tray_item(*app, app->drawings[0], TrayClick{"p.draws", "tidy", false});  // not running: nothing

    StoodInScript stood_in = stand_in_script(table, "p.draws");
    Receiver<script::ScriptMessage>& inbox_rx = stood_in.inbox;
    press_drawing_tray_item(*app, app->drawings[0], TrayClick{"p.draws", "gone", false});  // no such button
    press_drawing_tray_item(*app, app->drawings[0], TrayClick{"p.draws", "tidy", false});

    std::vector<script::msg::Menu> told;
    for (auto got = inbox_rx.try_recv(); got.has_value(); got = inbox_rx.try_recv())
        if (auto* menu = std::get_if<script::msg::Menu>(&*got.value)) told.push_back(*menu);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].place, "drawing-tray");
    EXPECT_EQ(told[0].key, "tidy");
    ValueMap value;
    value["path"] = Value(std::string("Sketch.excalidraw"));
    value["selected"] = Value(ValueList{Value(std::string("r1"))});
    EXPECT_EQ(told[0].value, PlainData(std::move(value)));

    open_vault_file(*app, vault / "Plans.canvas", 1.0);
    ASSERT_EQ(app->boards.size(), 1u);
    app->boards[0].editor->select_all();
    press_board_tray_item(*app, app->boards[0], TrayClick{"p.draws", "tidy", false});  // a drawing's button
    press_board_tray_item(*app, app->boards[0], TrayClick{"p.draws", "board", false});
    told.clear();
    for (auto got = inbox_rx.try_recv(); got.has_value(); got = inbox_rx.try_recv())
        if (auto* menu = std::get_if<script::msg::Menu>(&*got.value)) told.push_back(*menu);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].place, "tray");
    EXPECT_EQ(told[0].key, "board");
    ValueMap board_value;
    board_value["selected"] = Value(ValueList{Value(std::string("a")), Value(std::string("b")), Value(std::string("e1"))});
    EXPECT_EQ(told[0].value, PlainData(std::move(board_value)));
}

}  // namespace
}  // namespace tavrik
