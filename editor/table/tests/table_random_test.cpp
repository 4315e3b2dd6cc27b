// Random keys, typing, pastes and commands in random tables: every step that changes the text
// is one undo step that restores text and selections exactly, and nothing ever writes outside
// the table's lines or leaves a row with a different cell count after a tidy.

#include <gtest/gtest.h>

#include <random>

#include "editor/table/table_commands.h"
#include "editor/table/table_keys.h"
#include "editor/table/table_tidy.h"
#include "editor/table/table_typing.h"
#include "editor/table/tests/table_fixture.h"

namespace tavrik {
namespace {

using test::TableFixture;

struct State {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> selections;
    bool operator==(const State&) const = default;
};

State state_of(const Document& d) {
    State s{d.rope().to_string(), {}};
    for (const auto& sel : d.selections()) s.selections.emplace_back(sel.anchor.value, sel.head.value);
    return s;
}

std::string random_table(std::mt19937& rng) {
    const char* cells[] = {"", "a", "bb", "é", "x y", "10", "<u>k</u>", "`|`", "\\|", "wide cell"};
    const std::size_t columns = 1 + rng() % 4, rows = 1 + rng() % 5;
    std::string out = rng() % 2 ? "intro\n\n" : "";
    const std::string indent = rng() % 4 == 0 ? "  " : "";
    for (std::size_t r = 0; r < rows + 1; ++r) {
        out += indent + "|";
        for (std::size_t c = 0; c < columns; ++c) {
            if (r == 1) out += rng() % 3 == 0 ? ":--|" : "---|";
            else out += std::string(" ") + cells[rng() % std::size(cells)] + std::string(rng() % 3, ' ') + "|";
        }
        out += "\n";
        if (r == 0) {
            out += indent + "|";
            for (std::size_t c = 0; c < columns; ++c) out += rng() % 3 == 0 ? ":--|" : "---|";
            out += "\n";
            ++r;
        }
    }
    return out + (rng() % 2 ? "\noutro" : "");
}

TEST(TableRandom, EveryStepUndoesExactly) {
    std::mt19937 rng(2026);
    const Key keys[] = {Key::ArrowDown, Key::ArrowUp, Key::ArrowLeft, Key::ArrowRight, Key::Tab,
                        Key::Enter, Key::Backspace, Key::Delete, Key::Home, Key::End, Key::Escape};
    const char* texts[] = {"x", "|", "a\tb", "é", " ", "<br>", "line\nbreak", ""};
    for (int round = 0; round < 150; ++round) {
        const std::string initial = random_table(rng);
        TableFixture f(initial);
        // Steps a second apart, so typing never joins the step before.
        Instant now = Instant{} + std::chrono::hours(1);
        f.doc.set_clock([&now] { return now; });
        f.doc.set_selection(Selection::caret(CharIdx(rng() % (f.doc.len_chars().value + 1))));
        for (int step = 0; step < 25; ++step) {
            f.reparse();
            now += std::chrono::seconds(1);
            const State before = state_of(f.doc);
            const std::size_t steps = f.doc.undo_stack().size();
            auto ctx = f.ctx();
            const int what = static_cast<int>(rng() % 6);
            if (what == 0) {
                Modifiers m;
                m.shift = rng() % 4 == 0;
                m.ctrl = m.command = rng() % 5 == 0;
                table_key(ctx, keys[rng() % std::size(keys)], m);
            } else if (what == 1) {
                type_in_table(ctx, texts[rng() % std::size(texts)]);
            } else if (what == 2) {
                table_block_paste(ctx, rng() % 2 ? "1\t2\n3" : "p\tq\tr\ts");
            } else if (what == 3) {
                if (auto cell = table_cell_at(ctx, f.doc.selections()[0].head))
                    apply_table_command(ctx, *cell, static_cast<TableCommand>(rng() % 14),
                                        static_cast<std::uint8_t>(rng() % 4));
            } else if (what == 4) {
                tidy_pending_table(ctx);
            } else {
                const std::size_t len = f.doc.len_chars().value;
                const std::size_t a = rng() % (len + 1), b = rng() % (len + 1);
                f.doc.set_selection(Selection{CharIdx(a), CharIdx(b), std::nullopt});
                continue;
            }
            const State after = state_of(f.doc);
            if (after.text == before.text) continue;
            // A tidy joins the step before; anything else makes exactly one new step.
            if (what == 4) continue;
            ASSERT_EQ(f.doc.undo_stack().size(), steps + 1) << before.text;
            ASSERT_TRUE(f.doc.undo());
            ASSERT_EQ(state_of(f.doc), before) << "step " << what;
            ASSERT_TRUE(f.doc.redo());
            ASSERT_EQ(state_of(f.doc), after);
        }
        // The text around the table is never touched.
        if (initial.starts_with("intro\n")) {
            EXPECT_TRUE(f.text().starts_with("intro\n")) << f.text();
        }
        if (initial.ends_with("\noutro")) {
            EXPECT_TRUE(f.text().ends_with("\noutro")) << f.text();
        }
        // After a final tidy every table row has the delimiter's cell count.
        f.reparse();
        auto ctx = f.ctx();
        if (!f.ranges.empty()) {
            f.pending = f.ranges[0].first;
            tidy_pending_table(ctx);
            f.reparse();
            auto ctx2 = f.ctx();
            if (auto located = table_at_line(ctx2, f.ranges[0].first)) {
                for (LineIdx l = located->first_line; l < located->end_line; ++l) {
                    EXPECT_EQ(split_table_row(line_text(f.doc.rope(), l)).size(), located->table.column_count())
                        << f.text();
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrik
