#pragma once
// A note of about 1 MB for the editor benchmarks: a heading, styled prose with a link, list
// items and tasks, a callout, a table and a long paragraph, repeated; `extra` closes each
// repeat.

#include <string>
#include <string_view>

inline std::string megabyte_note(std::string_view extra = {}) {
    std::string block =
        "## Section heading\n"
        "Some **bold** text with a [[Linked note|alias]] and `code` and *emphasis* here.\n"
        "- a bullet item with ==highlight== and #tag\n"
        "- [ ] a task to do\n"
        "- [x] a task done ~~struck~~\n"
        "> [!note] A callout title\n"
        "> with a body line\n"
        "| Name | Amount |\n"
        "| --- | ---: |\n"
        "| apples | 12 |\n"
        "| pears | 7 |\n"
        "\n"
        "A longer paragraph of prose that wraps across the column at the usual width of a note, "
        "so that the layout has rows to break and glyphs to place.\n\n";
    block += extra;
    std::string note;
    while (note.size() < (1u << 20)) note += block;
    return note;
}
