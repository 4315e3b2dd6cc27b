// Runs byte-chosen table keys, typing, pastes, commands and tidies on a byte-chosen note that
// the editor re-parses after every step: nothing may crash, the text stays valid UTF-8, and
// undoing every step gives back the original text.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editor/table/table_commands.h"
#include "editor/table/table_keys.h"
#include "editor/table/table_tidy.h"
#include "editor/table/table_typing.h"
#include "shared/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik;
    if (size < 2) return 0;
    const std::size_t split = data[0] % size;
    std::string text(reinterpret_cast<const char*>(data + 1), split > 0 ? split - 1 : 0);
    if (!is_utf8(text)) return 0;
    Document doc(text);
    const std::string original = doc.rope().to_string();
    std::vector<TableRange> ranges;
    std::optional<LastTableEdit> last;
    std::optional<LineIdx> pending;
    bool reveal = false;
    static const char* const kTexts[] = {"x", "|", "a\tb", "\u00e9", "`", "\\", "<br>", "\n", ""};
    static const Key kKeys[] = {Key::ArrowDown, Key::ArrowUp, Key::ArrowLeft, Key::ArrowRight,
                                Key::Tab, Key::Enter, Key::Backspace, Key::Delete, Key::Home,
                                Key::End, Key::Escape};
    for (std::size_t i = split; i + 1 < size; i += 2) {
        const std::uint8_t op = data[i], arg = data[i + 1];
        ranges = collect_table_ranges(*doc.parsed());
        TableContext ctx{doc, ranges, true, last, pending, reveal};
        const std::size_t len = doc.len_chars().value;
        switch (op % 7) {
            case 0:
                doc.set_selection(Selection::caret(CharIdx(arg % (len + 1))));
                break;
            case 1: {
                Modifiers m;
                m.shift = arg & 0x40;
                m.ctrl = m.command = arg & 0x80;
                table_key(ctx, kKeys[arg % std::size(kKeys)], m);
                break;
            }
            case 2:
                type_in_table(ctx, kTexts[arg % std::size(kTexts)]);
                break;
            case 3:
                table_block_paste(ctx, arg & 1 ? "1\t2\n3\t4" : "a\n\nb\tc\t");
                break;
            case 4:
                if (auto cell = table_cell_at(ctx, doc.selections()[0].head))
                    apply_table_command(ctx, *cell, static_cast<TableCommand>(arg % 14),
                                        static_cast<std::uint8_t>(arg >> 4));
                break;
            case 5:
                tidy_pending_table(ctx);
                break;
            case 6:
                if (!table_cut(ctx)) doc.set_selection(Selection{CharIdx(0), CharIdx(arg % (len + 1)), std::nullopt});
                break;
        }
        if (!is_utf8(doc.rope().to_string())) __builtin_trap();
    }
    while (doc.undo()) {
    }
    if (doc.rope().to_string() != original) __builtin_trap();
    return 0;
}
