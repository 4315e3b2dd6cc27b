#include "ui/sidebar/tree_icons.h"

#include <string>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "plugin/manifest/file_kind.h"
#include "shared/text_case.h"
#include "ui/paint/icon_names.h"

namespace tavrik {
namespace {

Icon named(std::string_view name) { return builtin_icon(name).value_or(Icon{}); }

}  // namespace

Icon file_icon(std::string_view name) {
    if (is_note_path(name)) return named("file");
    if (is_image_path(name)) return named("image");
    if (is_board_file(name)) return named("canvas");
    if (has_drawing_extension(name)) return named("pen");
    if (auto media = media_kind(name)) return named(*media == MediaKind::Audio ? "music" : "film");
    if (auto key = file_kind_key(name)) {
        if (auto kind = kind_of_extension(lower_text(*key))) {
            switch (*kind) {
                case FileKind::Code: return named("file-code");
                case FileKind::Shell: return named("file-shell");
                case FileKind::Data: return named("file-data");
                case FileKind::Text: return named("file-text");
                case FileKind::Archive: return named("file-archive");
                case FileKind::Sound: return named("music");
                case FileKind::Film: return named("film");
            }
        }
    }
    return named("file");
}

Icon folder_icon(bool open) { return named(open ? "folder-open" : "folder"); }

}  // namespace tavrik
