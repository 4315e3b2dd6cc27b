#pragma once
// The words and colour name for the kind of a file that is not a note ("PNG image", "PDF
// document", "Spreadsheet"), from its path alone.

#include <string>
#include <string_view>

namespace tavrik {

struct FileKindLabel {
    std::string label;
    std::string color;  // a named colour: "blue", "teal", …

    friend bool operator==(const FileKindLabel&, const FileKindLabel&) = default;
};

FileKindLabel file_kind_label(std::string_view path);

}  // namespace tavrik
