#include "core/document/undo_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/document/document.h"
#include "core/document/tests/doc_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;
using namespace std::chrono_literals;
using nlohmann::json;

TEST(UndoJson, WritesKeysInByteOrder) {
    Document empty("");
    EXPECT_EQ(empty.undo_to_json().dump(), R"({"redo":[],"undo":[]})");

    Document doc("");
    type(doc, "a");
    EXPECT_EQ(doc.undo_to_json().dump(),
              R"({"redo":[],"undo":[{"after":[[1,1]],"before":[[0,0]],"kind":"insert",)"
              R"("txns":[{"changes":[[0,0,"a"]],"inverse":[[0,1,""]]}]}]})");
}

// A history with every kind of step, several transactions in one step, several selections,
// and a redo stack.
Document rich_history(ManualClock& clock) {
    Document doc("one two three\nfour");
    doc.set_clock(clock.clock());
    doc.set_selections({caret(3), sel(8, 4)}, 1);
    type(doc, "X");
    type(doc, "Y");
    clock.advance(2s);
    backspace(doc);
    clock.advance(2s);
    doc.set_join_next_edit(true);
    type(doc, "\n", StepKind::other);
    clock.advance(2s);
    type(doc, "\u00e9\u20ac", StepKind::other);
    doc.undo();
    return doc;
}

void expect_same_history(const std::vector<UndoStep>& a, const std::vector<UndoStep>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].txns, b[i].txns) << i;
        EXPECT_EQ(ranges(a[i].before), ranges(b[i].before)) << i;
        EXPECT_EQ(ranges(a[i].after), ranges(b[i].after)) << i;
    }
}

TEST(UndoJson, RoundTripKeepsStepsAndSetsTheRestoreTime) {
    ManualClock clock;
    Document doc = rich_history(clock);
    ASSERT_EQ(doc.undo_stack().size(), 2u);
    ASSERT_EQ(doc.undo_stack()[0].txns.size(), 2u);  // "X" and "Y" joined
    ASSERT_EQ(doc.undo_stack()[1].txns.size(), 2u);  // the backspace and the joined line break
    ASSERT_EQ(doc.redo_stack().size(), 1u);

    // Through text, as the kept file holds it.
    json value = json::parse(doc.undo_to_json().dump());
    Document again(doc.rope().to_string());
    ManualClock later;
    later.advance(60s);
    again.set_clock(later.clock());
    restore_undo(again, value);

    expect_same_history(again.undo_stack(), doc.undo_stack());
    expect_same_history(again.redo_stack(), doc.redo_stack());
    EXPECT_EQ(DocumentTestAccess::undo_bytes(again), DocumentTestAccess::undo_bytes(doc));
    for (const auto* stack : {&again.undo_stack(), &again.redo_stack()}) {
        for (const auto& step : *stack) {
            EXPECT_EQ(step.time, later.t - 1800ms);
            for (const auto& s : step.before) EXPECT_FALSE(s.goal_x.has_value());
            for (const auto& s : step.after) EXPECT_FALSE(s.goal_x.has_value());
        }
    }
    EXPECT_EQ(again.undo_to_json(), doc.undo_to_json());
    EXPECT_EQ(ranges(again.selections()), (Ranges{{0, 0}}));  // selections are not restored

    // The restored history works on the text.
    std::string before = again.rope().to_string();
    ASSERT_TRUE(again.redo());
    ASSERT_TRUE(again.undo());
    EXPECT_EQ(again.rope().to_string(), before);
    while (again.undo()) {
    }
    EXPECT_EQ(again.rope().to_string(), "one two three\nfour");
}

TEST(UndoJson, RestoreTimeStaysAtTheReadingWhenTheClockIsYoung) {
    Document doc("");
    type(doc, "a");
    Document again("a");
    Instant young = Instant{} + 1s;
    again.set_clock([young] { return young; });
    restore_undo(again, doc.undo_to_json());
    ASSERT_EQ(again.undo_stack().size(), 1u);
    EXPECT_EQ(again.undo_stack()[0].time, young);
}

TEST(UndoJson, KindNamesAndExtraElements) {
    json value = json::parse(R"({"undo":[
        {"kind":"Insert","txns":[],"before":[[0,0]],"after":[[0,0]]},
        {"kind":"delete","txns":[{"changes":[[0,1,"",7]],"inverse":[[0,0,"a",true]]}],
         "before":[[1,1,"x"]],"after":[[0,0]]},
        {"kind":"insert","txns":[],"before":[[0,0]],"after":[[0,0]]}],
        "redo":[], "extra": 1})");
    Document doc("");
    restore_undo(doc, value);
    ASSERT_EQ(doc.undo_stack().size(), 3u);
    EXPECT_EQ(doc.undo_stack()[0].kind, StepKind::other);
    EXPECT_EQ(doc.undo_stack()[1].kind, StepKind::delete_);
    EXPECT_EQ(doc.undo_stack()[2].kind, StepKind::insert);
    EXPECT_EQ(doc.undo_stack()[1].txns[0].inverse[0].text, "a");
}

// Each of these leaves the history the Document already had.
TEST(UndoJson, DamagedValuesRestoreNothing) {
    const std::string good_step =
        R"({"kind":"insert","txns":[{"changes":[[0,0,"a"]],"inverse":[[0,1,""]]}],"before":[[0,0]],"after":[[1,1]]})";
    auto with_step = [](const std::string& step) { return R"({"redo":[],"undo":[)" + step + "]}"; };
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good_step;
        s.replace(s.find(from), from.size(), to);
        return with_step(s);
    };
    struct Case {
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"not an object", "[1,2]"},
        {"no redo", R"({"undo":[]})"},
        {"undo not an array", R"({"undo":{},"redo":[]})"},
        {"step not an object", with_step("[]")},
        {"kind missing", replace(R"("kind":"insert",)", "")},
        {"kind a number", replace(R"("kind":"insert")", R"("kind":1)")},
        {"txns missing", replace(R"("txns":[{"changes":[[0,0,"a"]],"inverse":[[0,1,""]]}],)", "")},
        {"transaction without inverse", replace(R"(,"inverse":[[0,1,""]])", "")},
        {"position with a fraction", replace(R"([0,0,"a"])", R"([3.0,4,"x"])")},
        {"position with an exponent", replace(R"([0,0,"a"])", R"([1e0,1,"x"])")},
        {"negative position", replace(R"([0,1,""])", R"([-1,1,""])")},
        {"position past 64 bits", replace(R"([0,1,""])", R"([0,18446744073709551616,""])")},
        {"change too short", replace(R"([0,1,""])", R"([0,1])")},
        {"change text not a string", replace(R"([0,1,""])", R"([0,1,null])")},
        {"selection too short", replace(R"("before":[[0,0]])", R"("before":[[0]])")},
        {"selection not an array", replace(R"("after":[[1,1]])", R"("after":[1])")},
        // Positions that do not fit the text at their step: undo would fault on them.
        {"inverse past the end", replace(R"([0,1,""])", R"([0,9,""])")},
        {"inverse list unsorted",
         replace(R"("inverse":[[0,1,""]])", R"("inverse":[[1,1,""],[0,1,""]])")},
        {"inverse range reversed", replace(R"([0,1,""])", R"([1,0,""])")},
        {"after selection past the end", replace(R"("after":[[1,1]])", R"("after":[[1,5]])")},
        {"before selection past the text before the step",
         replace(R"("before":[[0,0]])", R"("before":[[0,2]])")},
        {"no selections after", replace(R"("after":[[1,1]])", R"("after":[])")},
        {"redo change past the end",
         R"({"undo":[],"redo":[{"kind":"insert","txns":[{"changes":[[5,5,"a"]],"inverse":[]}],"before":[[0,0]],"after":[[0,0]]}]})"},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        Document doc("a");  // "ba" after typing: the damaged step is checked against 2 characters
        doc.set_clock(clock.clock());
        type(doc, "b");
        json old = doc.undo_to_json();
        json value = json::parse(c.value);
        restore_undo(doc, value);
        EXPECT_EQ(doc.undo_to_json(), old) << c.name;
        EXPECT_EQ(doc.rope().to_string(), "ba") << c.name;
    }
    // The same step, undamaged, restores onto the text it was written for.
    Document doc("a");
    restore_undo(doc, json::parse(with_step(good_step)));
    EXPECT_EQ(doc.undo_stack().size(), 1u);
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "");
}

TEST(UndoJson, LongHistoryKeepsTheNewestThousand) {
    json undo = json::array();
    for (int i = 0; i < 1200; ++i) {
        undo.push_back(
            {{"kind", "other"},
             {"txns",
              json::array({{{"changes", json::array({json::array({0, 0, std::to_string(i)})})},
                            {"inverse", json::array({json::array({0, 0, ""})})}}})},
             {"before", json::array({json::array({0, 0})})},
             {"after", json::array({json::array({0, 0})})}});
    }
    Document doc("");
    restore_undo(doc, json{{"undo", undo}, {"redo", json::array()}});
    ASSERT_EQ(doc.undo_stack().size(), 1000u);
    EXPECT_EQ(doc.undo_stack().front().txns[0].changes[0].text, "200");
}

TEST(UndoJson, TypingAfterARestoreStartsANewStep) {
    Document doc("");
    type(doc, "a");
    Document again("a");
    ManualClock clock;
    again.set_clock(clock.clock());
    restore_undo(again, doc.undo_to_json());
    again.set_selection(caret(1));  // where the restored step left the caret
    type(again, "b");
    EXPECT_EQ(again.undo_stack().size(), 2u);
}

}  // namespace
}  // namespace tavrik
