#include "ui/shell/sidebar/tree_icons.h"

#include <string>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "plugin/manifest/file_kind.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {

Icon file_icon(std::string_view name) {
    if (is_note_path(name)) return builtin_icon_or_none("file");
    if (is_image_path(name)) return builtin_icon_or_none("image");
    if (is_board_file(name)) return builtin_icon_or_none("canvas");
    if (has_drawing_extension(name)) return builtin_icon_or_none("pen");
    if (auto media = media_kind(name)) return builtin_icon_or_none(*media == MediaKind::Audio ? "music" : "film");
    if (auto key = file_kind_key(name)) {
        if (auto kind = kind_of_extension(lower_text(*key))) {
            switch (*kind) {
                case FileKind::Code: return builtin_icon_or_none("file-code");
                case FileKind::Shell: return builtin_icon_or_none("file-shell");
                case FileKind::Data: return builtin_icon_or_none("file-data");
                case FileKind::Text: return builtin_icon_or_none("file-text");
                case FileKind::Archive: return builtin_icon_or_none("file-archive");
                case FileKind::Sound: return builtin_icon_or_none("music");
                case FileKind::Film: return builtin_icon_or_none("film");
            }
        }
    }
    return builtin_icon_or_none("file");
}

Icon folder_icon(bool open) { return builtin_icon_or_none(open ? "folder-open" : "folder"); }

}  // namespace tavrik
