#include "core/excalidraw/drawing_file.h"

#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "core/excalidraw/element_edits.h"
#include "core/excalidraw/element_id.h"
#include "core/json/json_read.h"
#include "core/json/json_text.h"
#include "core/json/tests/json_oracle.h"
#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

Drawing read_ok(std::string_view text) {
    Result<DrawingRead> d = read_drawing(text);
    EXPECT_TRUE(d.ok()) << (d.ok() ? "" : d.error());
    return d.ok() ? d->drawing : Drawing{};
}

JsonValue element_json(const std::string& member) {
    return JsonValue::parse(R"({"type":"rectangle","id":"a",)" + member + "}");
}

TEST(DrawingFile, EmptyObjectReadsEmptyAndWritesTheDefaults) {
    const Drawing d = read_ok("{}");
    EXPECT_TRUE(d.elements.empty());
    EXPECT_FALSE(d.viewBackgroundColor);
    EXPECT_TRUE(d.appState.empty());
    EXPECT_TRUE(d.extra.empty());
    EXPECT_EQ(write_drawing(d), "{\n  \"appState\": {\n    \"gridSize\": null\n  },\n  \"elements\": [],\n  \"files\": {},\n"
                                "  \"source\": \"https://tavrik.app\",\n  \"type\": \"excalidraw\",\n  \"version\": 2\n}\n");
}

TEST(DrawingFile, RefusesWhatIsNotAnObject) {
    EXPECT_EQ(read_drawing("[]").error(), "this isn't an Excalidraw drawing");
    EXPECT_EQ(read_drawing("5").error(), "this isn't an Excalidraw drawing");
    EXPECT_TRUE(read_drawing("").error().starts_with("this isn't an Excalidraw drawing: "));
    EXPECT_TRUE(read_drawing(R"({"elements": [)").error().starts_with("this isn't an Excalidraw drawing: "));
    // Nesting deeper than the JSON reader's limit is refused, not followed.
    const std::string deep = R"({"x":)" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_TRUE(read_drawing(deep).error().starts_with("this isn't an Excalidraw drawing: "));
    EXPECT_EQ(read_drawing_or_empty(" \n\t ")->drawing.elements.size(), 0u);
    EXPECT_EQ(read_drawing_or_empty("[]").error(), "this isn't an Excalidraw drawing");
}

TEST(DrawingFile, ElementsWithoutATypeAreDroppedAndCounted) {
    Result<DrawingRead> r = read_drawing(
        R"({"elements":[{"type":"ellipse","id":"e"},5,{"id":"x"},{"type":7},{"type":"text","id":"t"}]})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->dropped, 3u);
    ASSERT_EQ(r->drawing.elements.size(), 2u);
    EXPECT_EQ(r->drawing.elements[1].kind, ElementKind::text);
}

TEST(DrawingFile, MembersTakeDefaultsWhenMalformed) {
    struct Case {
        const char* member;
        float x;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {R"("seed":-5)", 0, 1},         {R"("seed":1.5)", 0, 1},   {R"("seed":"7")", 0, 1},
        {R"("seed":4294967301)", 0, 5}, {R"("x":"12")", 0, 1},     {R"("x":1e39)", 0, 1},
        {R"("x":-3.5)", -3.5f, 1},
    };
    for (const Case& c : cases) {
        const std::optional<DrawingElement> e = read_element(element_json(c.member));
        ASSERT_TRUE(e) << c.member;
        EXPECT_EQ(e->x, c.x) << c.member;
        EXPECT_EQ(e->seed, c.seed) << c.member;
    }
    const std::optional<DrawingElement> p = read_element(JsonValue::parse(
        R"({"type":"line","points":[[0,0],[10],[5,"a"],[3,4,9],[1e39,0]],"groupIds":["g",5,"h"]})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->points, (std::vector<DrawingPoint>{{0, 0}, {3, 4}}));
    EXPECT_EQ(p->groupIds, (std::vector<std::string>{"g", "h"}));
    EXPECT_FALSE(read_element(JsonValue::parse(R"({"id":"x"})")));
}

TEST(DrawingFile, NumbersAreRoundedToTwoDecimals) {
    DrawingElement e;
    e.x = 0.125f;
    e.y = -0.125f;
    e.width = 12.345f;
    e.opacity = 50.0f;
    const JsonObject o = write_element(e);
    EXPECT_EQ(o.at("x").get<double>(), 0.13);
    EXPECT_EQ(o.at("y").get<double>(), -0.13);
    EXPECT_EQ(o.at("width").get<double>(), 12.35);
    EXPECT_TRUE(o.at("opacity").is_number_float());
    EXPECT_TRUE(o.at("angle").is_number_float());
    EXPECT_EQ(o.at("version"), 1u);
    EXPECT_EQ(o.at("versionNonce"), 2654435761u);
    EXPECT_FALSE(o.count("startArrowhead"));
    EXPECT_FALSE(o.count("text"));
}

// An element read from a file is written as the file had it: its numbers exactly, no default
// it lacked, a container on any kind; a number an edit moved is rounded.
TEST(DrawingFile, AnElementReadIsWrittenAsItsFileHadIt) {
    const JsonValue read = JsonValue::parse(
        R"({"type":"rectangle","id":"r","x":0.125,"y":-7,"width":12.345,"opacity":50,"containerId":"t",)"
        R"("points":[],"unknown":{"kept":[1,2.5]}})");
    std::optional<DrawingElement> e = read_element(read);
    ASSERT_TRUE(e);
    EXPECT_EQ(JsonValue(write_element(*e)), read);
    e->x = 3.14159f;
    JsonValue moved = read;
    moved["x"] = 3.14;
    EXPECT_EQ(JsonValue(write_element(*e)), moved);
    const JsonValue text = JsonValue::parse(R"({"type":"text","id":"t","text":"hi","originalText":"hi"})");
    std::optional<DrawingElement> t = read_element(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(JsonValue(write_element(*t)), text);
    set_element_text(*t, "new");
    EXPECT_EQ(write_element(*t).at("originalText"), "new");
}

TEST(DrawingFile, RoundnessRule) {
    const auto roundness = [](const std::string& member, ElementKind kind = ElementKind::rectangle, bool rounded = false) {
        DrawingElement e = member.empty() ? DrawingElement{} : *read_element(element_json(member));
        if (member.empty()) {
            e.kind = kind;
            e.rounded = rounded;
        }
        return write_element(e).at("roundness");
    };
    EXPECT_EQ(roundness(R"("roundness":{"type":3,"value":8})"), JsonValue::parse(R"({"type":3,"value":8})"));
    EXPECT_TRUE(roundness(R"("roundness":null)").is_null());
    EXPECT_TRUE(roundness("").is_null());
    EXPECT_FALSE(write_element(*read_element(element_json(R"("x":1)"))).count("roundness"));  // none added
    EXPECT_EQ(roundness("", ElementKind::arrow, true), JsonValue::parse(R"({"type":2})"));
    EXPECT_EQ(roundness("", ElementKind::ellipse, true), JsonValue::parse(R"({"type":3})"));
}

TEST(DrawingFile, KindMembersAndDefaults) {
    DrawingElement arrow;
    arrow.kind = ElementKind::arrow;
    const JsonObject a = write_element(arrow);
    EXPECT_TRUE(a.at("startArrowhead").is_null());
    EXPECT_TRUE(a.at("startBinding").is_null());
    EXPECT_TRUE(a.at("points").is_array());
    EXPECT_FALSE(a.count("containerId"));
    DrawingElement text;
    text.kind = ElementKind::text;
    text.text = "hi";
    const JsonObject t = write_element(text);
    EXPECT_EQ(t.at("originalText"), "hi");
    EXPECT_TRUE(t.at("containerId").is_null());
    EXPECT_EQ(t.at("lineHeight"), 1.25);
    text.extra["originalText"] = "before";
    EXPECT_EQ(write_element(text).at("originalText"), "before");
    DrawingElement pen;
    pen.kind = ElementKind::freedraw;
    EXPECT_EQ(write_element(pen).at("simulatePressure"), true);
}

TEST(DrawingFile, UnknownKindKeepsEverythingItCameWith) {
    const char* text = R"({"elements":[{"type":"Rectangle","id":"r","points":[[1,2]],"text":"kept","fontSize":"big","zz":1}]})";
    const Drawing d = read_ok(text);
    ASSERT_EQ(d.elements.size(), 1u);
    EXPECT_EQ(d.elements[0].kind, ElementKind::other);
    const JsonObject o = write_element(d.elements[0]);
    EXPECT_EQ(o.at("type"), "Rectangle");
    EXPECT_EQ(o.at("points"), JsonValue::parse("[[1,2]]"));
    EXPECT_EQ(o.at("text"), "kept");
    EXPECT_EQ(o.at("fontSize"), "big");
    EXPECT_EQ(o.at("zz"), 1);
}

TEST(DrawingFile, RepeatedAndEmptyIdsAreRepairedTheSameWayEveryTime) {
    const char* text = R"({"elements":[{"type":"rectangle","id":"a"},{"type":"ellipse","id":"a"},{"type":"line","id":""}]})";
    const Drawing first = read_ok(text), again = read_ok(text);
    ASSERT_EQ(first.elements.size(), 3u);
    EXPECT_EQ(first.elements[0].id, "a");
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(first.elements[i].id.size(), 20u);
        EXPECT_EQ(first.elements[i].id.find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                  std::string::npos);
        EXPECT_EQ(first.elements[i].id, again.elements[i].id);
    }
    EXPECT_NE(first.elements[1].id, first.elements[2].id);
}

TEST(DrawingFile, SeededIdsAndFnvFollowTheirVectors) {
    // FNV-1a 64 published vectors.
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(seeded_id(0, 20), seeded_id(0, 20));
    EXPECT_EQ(seeded_id(42, 20).size(), 20u);
    EXPECT_NE(seeded_id(1, 20), seeded_id(2, 20));
    // The first character of seed 0: (1442695040888963407 >> 33) % 62 = 7.
    EXPECT_EQ(seeded_id(0, 1), "h");
    EXPECT_NE(new_element_id(), new_element_id());
}

TEST(DrawingFile, KeptMembersSurviveAndAppStateFollowsItsRules) {
    const char* text = R"({"type":"excalidraw","version":2,"source":"elsewhere","files":{"f":{"mimeType":"image/png"}},)"
                       R"("custom":[1,2.5,"x"],"appState":{"viewBackgroundColor":5,"zoom":{"value":1}},)"
                       R"("elements":[{"type":"image","id":"i","fileId":"f","customData":{"k":null}}]})";
    const Drawing d = read_ok(text);
    EXPECT_FALSE(d.viewBackgroundColor);
    const JsonValue back = JsonValue::parse(write_drawing(d));
    EXPECT_EQ(back["source"], "elsewhere");
    EXPECT_EQ(back["custom"], JsonValue::parse(R"([1,2.5,"x"])"));
    EXPECT_EQ(back["files"], JsonValue::parse(R"({"f":{"mimeType":"image/png"}})"));
    EXPECT_EQ(back["appState"]["viewBackgroundColor"], 5);
    EXPECT_EQ(back["appState"]["zoom"], JsonValue::parse(R"({"value":1})"));
    EXPECT_EQ(back["elements"][0]["fileId"], "f");
    EXPECT_EQ(back["elements"][0]["customData"], JsonValue::parse(R"({"k":null})"));
    const Drawing odd = read_ok(R"({"appState":3})");
    EXPECT_EQ(JsonValue::parse(write_drawing(odd))["appState"], JsonValue::parse(R"({"gridSize":null})"));
    const Drawing bg = read_ok(R"({"appState":{"viewBackgroundColor":"#fff"}})");
    EXPECT_EQ(bg.viewBackgroundColor, "#fff");
}

// A drawing text with the parts that trip a writer up: kept members of every JSON form at
// the top level, in appState and in elements.
std::string random_drawing_text(std::mt19937_64& rng) {
    JsonValue top = JsonValue::object();
    for (int i = 0; i < 3; ++i) top[json_oracle::random_json_text(rng) + "k"] = json_oracle::random_json(rng);
    top["appState"] = JsonValue::object({{"theme", json_oracle::random_json(rng)}});
    JsonValue elements = JsonValue::array();
    static const char* const kKinds[] = {"rectangle", "ellipse", "diamond", "arrow", "line", "freedraw", "text", "image", "star"};
    for (int i = 0; i < 6; ++i) {
        JsonValue e = JsonValue::object();
        e["type"] = kKinds[rng() % std::size(kKinds)];
        e["id"] = i % 3 == 0 ? std::string("dup") : json_oracle::random_json_text(rng);
        e["x"] = json_oracle::random_double(rng);
        e["points"] = JsonValue::parse("[[0,0],[10.5,-3]]");
        e["text"] = json_oracle::random_json_text(rng);
        e[json_oracle::random_json_text(rng) + "own"] = json_oracle::random_json(rng);
        elements.push_back(e);
    }
    top["elements"] = elements;
    return top.dump();
}

TEST(DrawingFile, EveryKindFixtureKeepsWhatOtherProgramsWrote) {
    std::ifstream in("core/excalidraw/tests/data/every_kind.excalidraw", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Result<DrawingRead> r = read_drawing(text);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->dropped, 0u);
    ASSERT_EQ(r->drawing.elements.size(), 10u);
    const std::string written = write_drawing(r->drawing);
    EXPECT_EQ(write_drawing(read_ok(written)), written);
    const JsonValue before = JsonValue::parse(text), after = JsonValue::parse(written);
    EXPECT_EQ(after["files"], before["files"]);
    EXPECT_EQ(after["appState"]["gridSize"], 20);
    EXPECT_EQ(after["source"], "https://excalidraw.com");
    for (std::size_t i = 0; i < 10; ++i) {
        for (const auto& [key, value] : before["elements"][i].items()) {
            // Every member comes back; owned numbers may only gain a fractional form.
            ASSERT_TRUE(after["elements"][i].contains(key)) << i << " " << key;
            if (!value.is_number()) {
                EXPECT_EQ(after["elements"][i][key], value) << i << " " << key;
            }
        }
    }
    EXPECT_EQ(after["elements"][8]["text"], "not mine");  // an unknown kind keeps its text
}

TEST(DrawingFile, WrittenFilesMatchPythonsLayoutAndReadBackToThemselves) {
    if (!json_oracle::have_python()) TAVRIK_MISSING_TOOL("python3 is not installed");
    std::mt19937_64 rng(60);
    std::string inputs;
    std::vector<std::string> written;
    for (int i = 0; i < 40; ++i) {
        const std::string text = random_drawing_text(rng);
        const Drawing d = read_ok(text);
        written.push_back(write_drawing(d));
        // One pass normalises; writing what was written changes nothing.
        EXPECT_EQ(write_drawing(read_ok(written.back())), written.back());
        // Kept members compare equal as values before and after.
        const JsonValue before = JsonValue::parse(text), after = JsonValue::parse(written.back());
        for (const auto& [key, value] : before.items()) {
            if (key != "elements" && key != "appState") {
                EXPECT_EQ(after[key], value) << key;
            }
        }
        inputs += written.back();
        inputs.push_back('\0');
    }
    const std::string script =
        "import json, sys\n"
        "data = open(sys.argv[1], encoding='utf-8').read().split('\\0')[:-1]\n"
        "for t in data:\n"
        "    sys.stdout.write('same\\n' if json.dumps(json.loads(t), indent=2, sort_keys=True, ensure_ascii=False) + '\\n' == t else 'differs\\n')\n";
    const std::optional<std::string> out = json_oracle::run_python(script, inputs);
    ASSERT_TRUE(out);
    std::string expected;
    for (std::size_t i = 0; i < written.size(); ++i) expected += "same\n";
    EXPECT_EQ(*out, expected);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The drawing as one object of objects, written indented: what the file's text must be.
std::string write_through_objects(const Drawing& drawing) {
    JsonObject top = drawing.extra;
    top["type"] = "excalidraw";
    if (!top.contains("version")) top["version"] = std::uint64_t{2};
    if (!top.contains("source")) top["source"] = std::string(kDrawingSource);
    JsonValue elements = JsonValue::array();
    for (const DrawingElement& e : drawing.elements) elements.push_back(write_element(e));
    top["elements"] = std::move(elements);
    JsonObject app_state = drawing.appState;
    if (drawing.viewBackgroundColor) app_state["viewBackgroundColor"] = *drawing.viewBackgroundColor;
    if (!app_state.contains("gridSize")) app_state["gridSize"] = nullptr;
    top["appState"] = std::move(app_state);
    if (!top.contains("files")) top["files"] = JsonObject{};
    std::string out;
    append_json_indented(out, JsonValue(std::move(top)));
    return out + '\n';
}

TEST(DrawingFile, WrittenAsItsObjectsWouldBe) {
    const std::string files[] = {
        "{}",
        R"({"elements":[],"appState":{},"files":{"f":{"id":"f"}},"version":7,"source":"elsewhere","A":1,"zz":[1,{"b":[]}]})",
        R"({"type":"other","elements":[
            {"type":"rectangle","id":"r","x":1.005,"y":-0,"width":1e30,"height":2,"angle":0.5,"roundness":{"type":3},
             "AAA":"first","zzz":{"deep":[1,2,[]]},"version":9,"frameId":"f","strokeColor":"#ABC","groupIds":["g","é"]},
            {"type":"diamond","id":"d","roundness":null,"boundElements":[{"id":"t","type":"text"}],"link":"https://x"},
            {"type":"ellipse","id":"e","opacity":50,"seed":4294967295,"isDeleted":true,"locked":true},
            {"type":"arrow","id":"a","points":[[0,0],[10.123,-20.5],[1e-7,3]],"startArrowhead":"bar","endArrowhead":null,
             "startBinding":{"elementId":"r"},"lastCommittedPoint":[1,2]},
            {"type":"line","id":"l","points":[],"roundness":{"type":2}},
            {"type":"freedraw","id":"p","points":[[1,1]],"pressures":[0.5],"simulatePressure":false},
            {"type":"text","id":"t","text":"line\none \"quoted\" \\ tab\t","originalText":"orig","containerId":"d",
             "fontSize":36,"fontFamily":3,"textAlign":"center","verticalAlign":"middle","lineHeight":1.5},
            {"type":"image","id":"i","fileId":"f","status":"saved","scale":[1,1]},
            {"type":"embeddable","id":"o","customData":{"n":1}}],
          "appState":{"viewBackgroundColor":"#fff","gridSize":20,"zoom":{"value":1}}})",
    };
    for (const std::string& file : files) {
        const Drawing d = read_ok(file);
        EXPECT_EQ(write_drawing(d), write_through_objects(d)) << file;
    }
    // Made in the program rather than read: extra keys that the record owns, or that the
    // writer adds only when absent, and a background colour over the app state's.
    Drawing made;
    DrawingElement e = new_element(ElementKind::text, 5, 6, 7, 8);
    e.text = "made";
    e.rounded = true;
    e.extra["x"] = "shadowed";
    e.extra["roundness"] = JsonObject{{"type", 9}};
    e.extra["originalText"] = nullptr;
    made.elements = {e, new_element(ElementKind::freedraw, 0, 0, 1, 1)};
    made.extra["elements"] = "shadowed";
    made.extra["type"] = 5;
    made.viewBackgroundColor = "#123456";
    made.appState["viewBackgroundColor"] = "#000000";
    EXPECT_EQ(write_drawing(made), write_through_objects(made));
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The reader takes the elements' points beside the tree it builds; what it reads must be what
// the whole tree gives element by element.
TEST(DrawingFile, PointsReadBesideTheTreeAreThoseTheTreeHolds) {
    const std::string deep = std::string(130, '[') + std::string(130, ']');
    const std::vector<std::string> texts = {
        R"({"elements":[{"type":"freedraw","id":"a","points":[[1,2],[3.5,-4],[5],[1e40,2],["x",1],[1,2,3],[[1],2],)"
        R"([1,{"a":2}],[2,[1]],7,null,{"p":[1,2]},[18446744073709551615,-9007199254740993],[1,2]]}]})",
        R"({"elements":[{"type":"line","points":[[1,1]],"id":"b","points":[[2,2],[3,3]]}]})",
        R"({"elements":[{"type":"line","points":5},{"type":"line","points":{"a":[1,2]}},{"type":"line","points":[]}]})",
        R"({"elements":[{"type":"sticker","points":[[1,2],["a"]]},{"type":"line","points":[[4,4]]}]})",
        R"({"elements":[{"type":"line","points":[[9,9]]}],"elements":[{"type":"line","points":[[1,2]]},)"
        R"({"type":"arrow","points":[[3,4]]}]})",
        R"({"appState":{"points":[[1,2]]},"elements":[1,"x",{"type":"line","points":[[1,2]]},)"
        R"([{"type":"line","points":[[5,5]]}],{"points":[[6,6]]}]})",
        R"({"elements":[{"type":"line","customData":{"points":[[1,2]]},"points":[[7,8]]}],"points":[[1,1]]})",
        R"({"elements":{"a":{"type":"line","points":[[1,2]]}}})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Result<JsonValue> tree = read_json(text);
        ASSERT_TRUE(tree.ok());
        std::vector<DrawingElement> want;
        const JsonObject& top = tree->get_ref<const JsonObject&>();
        const auto elements = top.find("elements");
        if (elements != top.end() && elements->second.is_array())
            for (const JsonValue& item : elements->second)
                if (std::optional<DrawingElement> e = read_element(item)) want.push_back(std::move(*e));
        const Drawing got = read_ok(text);
        ASSERT_EQ(got.elements.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got.elements[i].kind, want[i].kind) << i;
            EXPECT_EQ(got.elements[i].points, want[i].points) << i;
            EXPECT_EQ(got.elements[i].extra, want[i].extra) << i;
        }
    }
    // Nesting inside a points array is limited as anywhere else, with the same message.
    const std::string too_deep = R"({"elements":[{"type":"line","points":)" + deep + "}]}";
    const Result<DrawingRead> refused = read_drawing(too_deep);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "this isn't an Excalidraw drawing: " + read_json(too_deep).error());
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A drawing whose elements are replaced is read only as far as its elements match the new
// ones: what it keeps, drops and refuses must be what reading it whole gives.
TEST(DrawingFile, ReplacedDrawingKeepsWhatReadingItWholeWouldAndComparesItsElements) {
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    std::vector<std::string> texts = {
        "",
        " \n",
        "{}",
        "[]",
        "5",
        R"({"elements":5,"appState":{"viewBackgroundColor":"#abc","zoom":1},"files":{"f":1}})",
        R"({"elements":[{"type":"rectangle","id":"a","x":1.5,"version":3},1,"x",null,true,[],[{"type":"line"}],{},)"
        R"({"id":"b"},{"x":{"type":"a"}},{"type":{"a":1}},{"type":["a"]},{"type":"a","type":5},{"type":5,"type":"a"},)"
        R"({"a":[{"type":"x"}],"type":"b"},{"type":"ellipse","id":"c"}],"appState":{"viewBackgroundColor":"#fff"},)"
        R"("files":{},"z":[{"type":"not an element"}]})",
        R"({"elements":[{"type":"rectangle","id":"a"},{"type":"ellipse","id":"a"},{"type":"line","id":""},)"
        R"({"type":"text","id":"z","containerId":"a"}]})",
        R"({"elements":[{"type":"line","id":"x"},7],"appState":{},"elements":[{"type":"line","id":"y"}],"zz":1})",
        R"({"elements":[{"type":"line","id":"x"},7],"elements":[]})",
        R"({"elements":[{"type":"line","id":"x"},7],"elements":{"a":[1,{"type":"line"}]}})",
        R"({"elements":[{"type":"freedraw","id":"p","points":[[1,2],[3,4]]},{"type":"sticker","id":"s","points":[[1,2]]},)"
        R"({"type":"line","id":"l","points":[[5,6]]}]})",
        R"({"elements":[{"type":"line","id":"a","points":[[1,2]]},{"type":"line","points":[[1,1]],"id":"b","points":[]}]})",
        R"({"elements":[{"type":"line","id":"a"},{"type":"line" "id":"b"}]})",
        R"({"elements":[{"type":"line","id":"a"},{"type":"line","id":"b"}],"appState":)",
        // The nesting limit, inside an element read and inside one skipped.
        R"({"elements":[{"type":"line","id":"a"},{"type":"line","id":"b","deep":)" + nested(125) + "}]}",
        R"({"elements":[{"type":"line","id":"a"},{"type":"line","id":"b","deep":)" + nested(126) + "}]}",
        R"({"elements":[{"type":"line","id":"a"},)" + nested(126) + "]}",
        R"({"elements":[{"type":"line","id":"a"},{"type":"line","id":"b","points":[)" + nested(124) + "]}]}",
    };
    {
        std::ifstream in("core/excalidraw/tests/data/every_kind.excalidraw", std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(texts.back().empty());
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 300));
        const Result<DrawingRead> whole = read_drawing_or_empty(text);
        // The elements read, and lists that differ from them first at each place, or in length.
        std::vector<std::vector<DrawingElement>> lists = {{}, {new_element(ElementKind::rectangle, 0, 0, 1, 1)}};
        if (whole.ok()) {
            const std::vector<DrawingElement>& read = whole->drawing.elements;
            lists.push_back(read);
            for (std::size_t i = 0; i < read.size(); ++i) {
                lists.push_back(read);
                lists.back()[i].x += 1;
                lists.emplace_back(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(i));
            }
            lists.push_back(read);
            lists.back().push_back(new_element(ElementKind::text, 0, 0, 1, 1));
        }
        for (std::size_t n = 0; n < lists.size(); ++n) {
            SCOPED_TRACE(n);
            const Result<DrawingReplaced> replaced = read_drawing_replaced(text, lists[n]);
            ASSERT_EQ(replaced.ok(), whole.ok());
            if (!whole.ok()) {
                EXPECT_EQ(replaced.error(), whole.error());
                continue;
            }
            EXPECT_EQ(replaced->same, whole->drawing.elements == lists[n]);
            EXPECT_EQ(replaced->dropped, whole->dropped);
            Drawing kept = whole->drawing;
            kept.elements.clear();
            EXPECT_EQ(replaced->drawing, kept);
        }
    }
}

}  // namespace
}  // namespace tavrik
