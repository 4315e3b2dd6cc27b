#include "app/notes/note_ops/web_export.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "core/export/html_page.h"
#include "core/markdown/properties.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_index.h"
#include "editor/parse/parse_note.h"
#include "fs/atomic_write.h"
#include "fs/vault_path.h"
#include "shared/percent_encode.h"
#include "shared/private_temp_dir.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/math/formula.h"
#include "ui/views/math/math_renderer.h"

namespace tavrik {
namespace {

std::string extension_of_name(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return {};
    return mdtext::lower_ascii(name.substr(dot + 1));
}

std::optional<std::string_view> picture_mime(std::string_view ext) {
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "webp") return "image/webp";
    if (ext == "avif") return "image/avif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "svg") return "image/svg+xml";
    return std::nullopt;
}

std::optional<std::string_view> media_mime(std::string_view ext) {
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "wav") return "audio/wav";
    if (ext == "ogg" || ext == "oga") return "audio/ogg";
    if (ext == "flac") return "audio/flac";
    if (ext == "mp4" || ext == "m4v") return "video/mp4";
    if (ext == "webm") return "video/webm";
    if (ext == "mov") return "video/quicktime";
    if (ext == "mkv") return "video/x-matroska";
    return std::nullopt;
}

bool is_address(std::string_view target) {
    const std::string lower = mdtext::lower_ascii(target.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("data:");
}

std::string data_address(std::string_view mime, std::string_view bytes) {
    std::string encoded(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.size() - 1);  // the terminating zero
    return "data:" + std::string(mime) + ";base64," + encoded;
}

}  // namespace

PageResolver::PageResolver(std::string macros, std::shared_ptr<Fs> fs, const LinkLookup& lookup,
                           std::filesystem::path note, const DiagramRegistry* diagrams, EditorColors colors)
    : macros_(std::move(macros)),
      fs_(std::move(fs)),
      lookup_(lookup),
      note_(std::move(note)),
      diagrams_(diagrams),
      colors_(colors) {}

std::optional<std::string> PageResolver::math(std::string_view formula, std::uint8_t display) {
    const std::string text = math::with_math_macros(macros_.empty() ? std::nullopt : std::optional<std::string>(macros_), formula);
    return drawn_block(display ? math::kMathRendererName : math::kInlineMathRendererName, text);
}

std::optional<std::string> PageResolver::drawn_block(std::string_view language, std::string_view source) {
    if (!diagrams_) return std::nullopt;
    SyncDrawing drawn = render_with_renderers(*diagrams_, language, source, colors_, 1.0f);
    if (std::string* svg = std::get_if<std::string>(&drawn)) return std::move(*svg);
    return std::nullopt;
}

std::optional<std::string> PageResolver::resolve(std::string_view target) const {
    // A file the note names is found in the vault, and read through its file system (which
    // follows links only while they stay beneath the root), or not at all.
    if (!fs_) return std::nullopt;
    const std::filesystem::path folder = note_.has_parent_path() ? note_.parent_path() : lookup_.root;
    if (const std::string* found = resolve_link(lookup_, folder, target)) return vault_path_of(fs_->root(), *found);
    const std::filesystem::path whole(target);
    if (whole.is_absolute()) return vault_path_of(fs_->root(), whole.lexically_normal());
    return std::nullopt;
}

std::optional<std::string> PageResolver::image(std::string_view target) {
    if (is_address(target)) return std::string(target);
    const auto inside = resolve(target);
    if (!inside) return std::nullopt;
    const auto mime = picture_mime(extension_of_name(*inside));
    if (!mime) return std::nullopt;
    FsResult<std::string> bytes = fs_->read(*inside);
    if (!bytes || bytes->size() > kEmbedLimit) return std::nullopt;
    return data_address(*mime, *bytes);
}

std::optional<std::string> PageResolver::media(std::string_view target) {
    if (is_address(target)) return std::string(target);
    const auto inside = resolve(target);
    if (!inside) return std::nullopt;
    const auto mime = media_mime(extension_of_name(*inside));
    if (!mime) return std::nullopt;
    FsResult<FsMeta> meta = fs_->metadata(*inside);
    if (!meta) return std::nullopt;
    if (meta->len > kEmbedLimit) {
        if (fs_->is_on_disk()) return file_url(disk_path_of(fs_->root(), *inside));
        return std::nullopt;
    }
    FsResult<std::string> bytes = fs_->read(*inside);
    if (!bytes) return std::nullopt;
    return data_address(*mime, *bytes);
}

std::unique_ptr<PageResolver> render_page(const App& app, const std::filesystem::path& note, std::string_view text) {
    const FrontMatter front = parse_properties(text);
    const std::string_view front_text = front.unclosed ? std::string_view() : text.substr(0, front.span.end);
    // Plugins add no math macros in this build: the app's own list is empty.
    std::string macros = "\n" + math_macros_of(front_text);
    return std::make_unique<PageResolver>(std::move(macros), app.fs, app.links, note, app.diagrams.get(),
                                          derive_editor_colors(app.theme));
}

std::string file_url(const std::filesystem::path& path) {
    std::string text = path.string();
    for (char& c : text)
        if (c == '\\') c = '/';
    return (text.starts_with('/') ? "file://" : "file:///") + percent_encode(text, "/:");
}

namespace {

void export_page_or_throw(App& app, const std::filesystem::path& note, bool print, double now) {
    const std::optional<std::string> text = read_note_text(app, note);
    if (!text) {
        set_status(app, "Couldn't read " + quoted_name(app, note), now);
        return;
    }
    if (print && app.fs && !app.fs->is_on_disk()) {
        set_status_str(app,
                       "A note in an encrypted vault is printed from a page you export: Export as a web page, then print it",
                       now);
        return;
    }
    std::string title = note_title(app.index, note).value_or(file_stem_text(note));
    if (title.empty()) title = "Note";
    std::unique_ptr<PageResolver> resolver = render_page(app, note, *text);
    std::string page = render_html_page(title, *text, *resolver, print);

    if (!print) {
        FileDialogRequest request;
        request.title = "Export as a web page";
        request.file_name = title + ".html";
        request.filter = FileFilter{"Web page", {"html"}};
        choose_paths(app, DialogKind::Save, std::move(request),
                     [note, page = std::move(page)](App& app, std::vector<std::filesystem::path> chosen, double now) {
                         if (chosen.empty()) return;
                         const std::filesystem::path& picked = chosen.front();
                         write_picked_export(app, picked, page, "Exported as a web page",
                                             "export " + quoted_name(app, note), now);
                     },
                     now);
        return;
    }

    // A folder nobody else can enter or guess, and a title that cannot leave it.
    Result<std::filesystem::path> folder = private_temp_dir("tavrik-print");
    std::string name = file_name_from_title(title);
    if (name.empty()) name = "Note";
    const std::filesystem::path path = folder ? *folder / (name + ".html") : std::filesystem::path(name + ".html");
    if (!folder) {
        set_status(app, "Couldn't write " + path.string() + ": " + folder.error(), now);
        return;
    }
    if (FsResult<void> written = write_file_atomic(path, page); !written) {
        set_status(app, "Couldn't write " + path.string() + ": " + written.error(), now);
        return;
    }
    if (!app.shell) app.shell = system_shell();
    if (Result<void> opened = app.shell->open_file(path, false); !opened) {
        set_status(app, "Couldn't open " + path.string() + ": " + opened.error(), now);
        return;
    }
    set_status_str(app, "Opened in your browser, to print", now);
}

}  // namespace

void export_web_page(App& app, const std::filesystem::path& note, bool print, double now) {
    // The page holds every picture as text: a note of large pictures can ask for more memory
    // than there is, which ends this export and nothing else.
    try {
        export_page_or_throw(app, note, print, now);
    } catch (const std::bad_alloc&) {
        tell_out_of_memory(app, "export " + quoted_name(app, note), now);
    }
}

}  // namespace tavrik
