// Runs a byte-chosen series of editing commands on a byte-chosen note: nothing may crash, the
// text must stay valid UTF-8, and undoing every step must give back the original text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/document/document.h"
#include "shared/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik;
    if (size < 2) return 0;
    std::size_t split = data[0] % size;
    std::string text(reinterpret_cast<const char*>(data + 1), split > 0 ? split - 1 : 0);
    if (!is_utf8(text)) return 0;
    Document doc(text);
    const std::string original = doc.rope().to_string();
    for (std::size_t i = split; i + 1 < size; i += 2) {
        std::uint8_t op = data[i], arg = data[i + 1];
        std::size_t len = doc.len_chars().value;
        CharIdx at(len == 0 ? 0 : arg % (len + 1));
        switch (op % 24) {
            case 0:
                doc.set_selection(Selection::caret(at));
                break;
            case 1:
                doc.add_selection(Selection{at, CharIdx(len - at.value / 2), std::nullopt});
                break;
            case 2:
                doc.toggle_line_prefix(arg & 1 ? "- " : "> ");
                break;
            case 3:
                doc.toggle_numbered_list();
                break;
            case 4:
                doc.toggle_task();
                break;
            case 5:
                doc.set_heading(1 + arg % 6);
                break;
            case 6:
                doc.move_lines(arg & 1);
                break;
            case 7:
                doc.duplicate_line();
                break;
            case 8:
                doc.delete_line();
                break;
            case 9:
                doc.indent(arg & 1, arg >> 4);
                break;
            case 10:
                doc.outdent(arg & 1, arg >> 4);
                break;
            case 11:
                doc.insert_newline(arg & 1);
                break;
            case 12:
                doc.backspace(static_cast<DeleteUnit>(arg % 4));
                break;
            case 13:
                doc.delete_forward(static_cast<DeleteUnit>(arg % 4));
                break;
            case 14:
                doc.paste(arg & 1 ? "a\nb" : "<span style=\"color: red\">");
                break;
            case 15:
                doc.insert_text(arg & 1 ? "</span>" : "*");
                break;
            case 16:
                doc.toggle_marker(arg & 1 ? "**" : (arg & 2 ? "==" : "`"));
                break;
            case 17:
                doc.set_text_color(arg & 1 ? std::optional<std::string_view>("red") : std::nullopt);
                break;
            case 18:
                doc.set_alignment(static_cast<Alignment>(1 + arg % 3));
                break;
            case 19:
                doc.insert_link();
                break;
            case 20:
                doc.select_next_occurrence();
                break;
            case 21:
                (void)doc.selected_text_fixed();
                break;
            case 22:
                (void)doc.marker_active("**");
                (void)doc.color_at_cursor();
                break;
            case 23:
                doc.insert_block("| a |");
                break;
        }
        if (!is_utf8(doc.rope().to_string())) __builtin_trap();
    }
    // Short runs keep their whole history, so undoing it all must give the note back.
    bool whole_history = (size - split) / 2 < Document::kMaxUndoSteps;
    while (doc.undo()) {
    }
    if (whole_history && doc.rope().to_string() != original) __builtin_trap();
    return 0;
}
