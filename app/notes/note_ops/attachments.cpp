#include "app/notes/note_ops/picker_rows.h"
#include "app/notes/note_ops/attachments.h"

#include "app/notes/note_ops/new_files.h"

#include <stb/stb_image.h>
#include <webp/encode.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>

#include "app/notes/documents/document_files.h"
#include "app/process/vault/index_behind.h"
#include "app/process/file_dialogs.h"
#include "app/process/record/note_targets.h"
#include "app/desktop/program_output.h"
#include "app/process/record/app.h"
#include "core/markdown/file_kinds.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/index_queries.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/ascii_trim.h"
#include "ui/looks/mark/app_mark.h"

namespace tavrik {
namespace {

constexpr std::size_t kChunk = 65536;

// The text after the last "." of the name; none for a name whose only dot leads it, and "..".
std::string extension_after_dot(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return {};
    return name.substr(dot + 1);
}

std::string stem_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return name;
    return name.substr(0, dot);
}

// The folder joined with the "/"-separated parts, "." and ".." parts and empty ones dropped.
std::filesystem::path join_parts(std::filesystem::path folder, std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..") folder /= std::string(part);
        start = end + 1;
    }
    return folder;
}

bool lies_under(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

bool has_dot_dot(const std::filesystem::path& path) {
    for (const auto& part : path)
        if (part == "..") return true;
    return false;
}

std::string outside(const std::filesystem::path& path) { return curly_quoted(path.string()) + " isn't a place in this vault"; }

Result<void> make_parent(Fs& fs, const std::filesystem::path& path) {
    if (path.parent_path() == fs.root()) return {};
    const auto inside = vault_path_of(fs.root(), path.parent_path());
    if (!inside) return make_error(outside(path.parent_path()));
    FsResult<void> made = fs.create_dir_all(*inside);
    if (!made) return make_error(made.error());
    return {};
}

Result<void> create_in_vault(Fs& fs, const std::filesystem::path& path, std::string_view bytes) {
    const auto inside = vault_path_of(fs.root(), path);
    if (!inside) return make_error(outside(path));
    FsResult<void> made = fs.create_new(*inside, bytes);
    if (!made) return make_error(made.error());
    return {};
}

Result<std::filesystem::path> store_new(Fs& fs, const std::filesystem::path& folder, const std::string& base,
                                        const std::string& ext, std::string_view bytes) {
    const std::filesystem::path path = free_attachment_path(fs, folder, base, ext);
    if (Result<void> made = make_parent(fs, path); !made) return make_error(made.error());
    if (Result<void> written = create_in_vault(fs, path, bytes); !written) return make_error(written.error());
    return path;
}

std::optional<std::string> read_disk(const std::filesystem::path& path, std::string* error = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = std::error_code(errno, std::generic_category()).message();
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) {
        if (error) *error = "it couldn't be read";
        return std::nullopt;
    }
    return bytes;
}

// Counts a GIF's frames up to two; none when the bytes are no GIF the counter can walk.
std::optional<int> gif_frames(std::string_view b) {
    auto at = [&](std::size_t i) -> int { return static_cast<unsigned char>(b[i]); };
    if (b.size() < 13 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a")) return std::nullopt;
    std::size_t i = 13;
    if (at(10) & 0x80) i += 3u * (1u << ((at(10) & 0x07) + 1));
    auto skip_blocks = [&]() -> bool {
        while (i < b.size()) {
            const int n = at(i++);
            if (n == 0) return true;
            i += static_cast<std::size_t>(n);
        }
        return false;
    };
    int frames = 0;
    while (i < b.size()) {
        const int kind = at(i++);
        if (kind == 0x3B) return frames;
        if (kind == 0x21) {
            if (i >= b.size()) return std::nullopt;
            ++i;
            if (!skip_blocks()) return std::nullopt;
        } else if (kind == 0x2C) {
            if (++frames >= 2) return frames;
            if (i + 9 > b.size()) return std::nullopt;
            const int packed = at(i + 8);
            i += 9;
            if (packed & 0x80) i += 3u * (1u << ((packed & 0x07) + 1));
            ++i;  // LZW minimum code size
            if (!skip_blocks()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return frames;
}

std::optional<ClipboardPicture> decode_picture(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                              &channels, 4),
        stbi_image_free);
    if (!pixels || w <= 0 || h <= 0) return std::nullopt;
    ClipboardPicture picture;
    picture.width = static_cast<std::uint32_t>(w);
    picture.height = static_cast<std::uint32_t>(h);
    picture.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    return picture;
}

std::string utf8_or(std::string decoded, std::string fallback) {
    for (std::size_t i = 0; i < decoded.size();) {
        const unsigned char c = static_cast<unsigned char>(decoded[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > decoded.size()) return fallback;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(decoded[i + k]) & 0xC0) != 0x80) return fallback;
        i += n;
    }
    return decoded;
}

std::string percent_decoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::filesystem::path attachments_folder(const std::filesystem::path& vault, std::string_view setting,
                                         const std::optional<std::filesystem::path>& note) {
    std::string text(trim_ascii_space(setting));
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty()) return vault / "attachments";
    if (text == "." || text.starts_with("./")) {
        if (note && note->has_parent_path() && lies_under(note->parent_path(), vault))
            return join_parts(note->parent_path(), std::string_view(text).substr(1));
        return vault / "attachments";
    }
    return join_parts(vault, text);
}

std::string attachment_link(const std::filesystem::path& file, const std::filesystem::path& base) {
    std::string path = lies_under(file, base) && file != base ? file.lexically_relative(base).generic_string()
                                                              : file.string();
    for (char& c : path)
        if (c == '\\') c = '/';
    const bool shown = is_image_path(path) || media_kind(path).has_value();
    return std::string(shown ? "!" : "") + "[[" + path + "]]";
}

std::filesystem::path free_attachment_path(Fs& fs, const std::filesystem::path& folder, std::string_view base,
                                           std::string_view ext) {
    for (std::uint64_t n = 1;; ++n) {
        std::string name(base);
        if (n > 1) {
            name += ' ';
            name += std::to_string(n);
        }
        if (!ext.empty()) {
            name += '.';
            name += ext;
        }
        std::filesystem::path candidate = folder / name;
        const auto inside = vault_path_of(fs.root(), candidate);
        if (!inside || (!fs.exists(*inside) && !case_twin(fs, candidate))) return candidate;
    }
}

std::vector<std::filesystem::path> same_kind_files(Fs& fs, const std::filesystem::path& folder, std::string_view ext,
                                                   std::uint64_t size) {
    std::vector<std::filesystem::path> out;
    std::optional<std::string> inside;
    if (folder != fs.root()) {
        inside = vault_path_of(fs.root(), folder);
        if (!inside) return out;
    }
    FsResult<std::vector<ListEntry>> listed = fs.list(inside ? std::optional<std::string_view>(*inside) : std::nullopt);
    if (!listed) return out;
    const std::string wanted = mdtext::lower_ascii(ext);
    for (const ListEntry& entry : *listed) {
        if (entry.is_dir || mdtext::lower_ascii(extension_after_dot(entry.name)) != wanted) continue;
        const std::string path = inside ? *inside + "/" + entry.name : entry.name;
        FsResult<FsMeta> meta = fs.metadata(path);
        if (!meta || meta->len != size) continue;
        out.push_back(folder / entry.name);
    }
    return out;
}

std::optional<std::filesystem::path> find_identical_file(Fs& fs, const std::vector<std::filesystem::path>& candidates,
                                                         std::string_view bytes) {
    for (const auto& candidate : candidates) {
        const auto inside = vault_path_of(fs.root(), candidate);
        if (!inside) continue;
        FsResult<std::string> read = fs.read(*inside);
        if (read && *read == bytes) return candidate;
    }
    return std::nullopt;
}

bool same_file_contents(Fs& fs, const std::filesystem::path& candidate, const std::filesystem::path& dropped) {
    const auto inside = vault_path_of(fs.root(), candidate);
    if (!inside) return false;
    FsResult<std::unique_ptr<std::istream>> mine = fs.open_read(*inside);
    std::ifstream theirs(dropped, std::ios::binary);
    if (!mine || !*mine || !theirs) return false;
    std::string a(kChunk, '\0'), b(kChunk, '\0');
    for (;;) {
        (*mine)->read(a.data(), static_cast<std::streamsize>(kChunk));
        const std::streamsize got = (*mine)->gcount();
        if ((*mine)->bad()) return false;
        if (got == 0) return theirs.peek() == std::char_traits<char>::eof();
        theirs.read(b.data(), got);
        if (theirs.gcount() != got || std::string_view(a.data(), static_cast<std::size_t>(got)) !=
                                          std::string_view(b.data(), static_cast<std::size_t>(got)))
            return false;
    }
}

Result<std::string> encode_picture(const ClipboardPicture& picture, bool webp) {
    if (!webp) {
        RgbaPixels pixels;
        pixels.width = picture.width;
        pixels.height = picture.height;
        pixels.rgba = picture.rgba;
        return encode_png(pixels);
    }
    if (picture.width > 16383 || picture.height > 16383) return make_error("the picture is too large for WebP");
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(picture.rgba.data(), static_cast<int>(picture.width),
                                                    static_cast<int>(picture.height),
                                                    static_cast<int>(picture.width) * 4, &out);
    if (size == 0 || !out) return make_error("the picture couldn't be encoded as WebP");
    std::string bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}

ClipboardPictureRead read_clipboard_picture() {
    const std::optional<ProgramOutput> targets = program_output({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
    if (!targets) return make_error("Unknown error while interacting with the clipboard: xclip couldn't be started");
    if (targets->status != 0 || targets->out.find("image/png") == std::string::npos)
        return std::optional<ClipboardPicture>{};
    const std::optional<ProgramOutput> png = program_output({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
    if (!png || png->status != 0 || png->out.empty()) return std::optional<ClipboardPicture>{};
    std::optional<ClipboardPicture> picture = decode_picture(png->out);
    if (!picture)
        return make_error(
            "The image or the text that was about the be transferred to/from the clipboard could not be converted to the "
            "appropriate format.");
    return picture;
}

PasteOutcome paste_picture(Fs& fs, const std::filesystem::path& folder, bool webp, const ClipboardPictureRead& read,
                           std::string_view utc) {
    if (!read) return paste_outcome::Failed{read.error()};
    if (!*read) return paste_outcome::Nothing{};
    const ClipboardPicture& picture = **read;
    const std::uint64_t w = picture.width, h = picture.height;
    if (w != 0 && h > std::numeric_limits<std::uint64_t>::max() / 4 / w) return paste_outcome::Failed{"the clipboard image is malformed"};
    if (picture.rgba.size() < w * h * 4 || w == 0 || h == 0) return paste_outcome::Failed{"the clipboard image is malformed"};
    Result<std::string> encoded = encode_picture(picture, webp);
    if (!encoded) return paste_outcome::Failed{encoded.error()};
    const std::string ext = webp ? "webp" : "png";
    if (auto same = find_identical_file(fs, same_kind_files(fs, folder, ext, encoded->size()), *encoded))
        return paste_outcome::Stored{*same};
    Result<std::filesystem::path> stored = store_new(fs, folder, "Pasted image " + std::string(utc), ext, *encoded);
    if (!stored) return paste_outcome::Failed{stored.error()};
    return paste_outcome::Stored{*stored};
}

Result<std::filesystem::path> drop_file(Fs& fs, const std::filesystem::path& dropped, const std::filesystem::path& vault,
                                        const std::filesystem::path& destination, bool link, bool webp) {
    if (!has_dot_dot(dropped) && lies_under(dropped, vault) && dropped != vault) return dropped;
    const std::string name = dropped.has_filename() ? dropped.filename().string() : std::string();
    const std::string base = name.empty() ? std::string("Dropped file") : stem_of(name);
    const std::string ext = name.empty() ? std::string() : extension_after_dot(name);
    const std::string lower = mdtext::lower_ascii(ext);

    std::error_code ec;
    const std::optional<std::uint64_t> size = [&]() -> std::optional<std::uint64_t> {
        const auto s = std::filesystem::file_size(dropped, ec);
        if (ec) return std::nullopt;
        return s;
    }();

    if (webp && (lower == "jpeg" || lower == "jpg" || lower == "png" || lower == "bmp" || lower == "gif") && size) {
        std::optional<std::string> bytes = read_disk(dropped);
        const bool animated = bytes && lower == "gif" && gif_frames(*bytes).value_or(1) >= 2;
        if (bytes && !animated) {
            if (std::optional<ClipboardPicture> picture = decode_picture(*bytes)) {
                Result<std::string> encoded = encode_picture(*picture, true);
                if (encoded && encoded->size() < *size) {
                    if (auto same = find_identical_file(fs, same_kind_files(fs, destination, "webp", encoded->size()), *encoded))
                        return *same;
                    return store_new(fs, destination, base, "webp", *encoded);
                }
            }
        }
    }

    if (size) {
        for (const auto& candidate : same_kind_files(fs, destination, ext, *size))
            if (same_file_contents(fs, candidate, dropped)) return candidate;
    }
    const std::filesystem::path path = free_attachment_path(fs, destination, base, ext);
    if (Result<void> made = make_parent(fs, path); !made) return make_error(made.error());
    if (link) {
        const auto inside = vault_path_of(fs.root(), path);
        if (auto disk = inside ? fs.disk_path(*inside) : std::nullopt) {
            std::filesystem::create_symlink(std::filesystem::absolute(dropped), *disk, ec);
            if (!ec) return path;
        }
    }
    std::string error;
    std::optional<std::string> bytes = read_disk(dropped, &error);
    if (!bytes) return make_error(error);
    if (Result<void> written = create_in_vault(fs, path, *bytes); !written) return make_error(written.error());
    return path;
}

std::optional<std::vector<std::filesystem::path>> pasted_file_paths(std::string_view text) {
    std::vector<std::filesystem::path> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trim_ascii_space(line);
        start = end + 1;
        if (line.empty()) continue;
        std::string path;
        if (line.starts_with("file://")) {
            const std::string rest(line.substr(7));
            path = utf8_or(percent_decoded(rest), rest);
        } else {
            if (!is_image_path(line)) return std::nullopt;
            path = std::string(line);
        }
        const std::filesystem::path p(path);
        std::error_code ec;
        if (!p.is_absolute() || !std::filesystem::is_regular_file(p, ec)) return std::nullopt;
        out.push_back(p);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

bool is_html_picture(std::string_view text) {
    text = trim_ascii_space(text);
    if (text.empty() || text.front() != '<') return false;
    if (mdtext::lower_ascii(text).find("<img") == std::string::npos) return false;
    bool in_tag = false;
    for (char c : text) {
        if (c == '<') {
            in_tag = true;
        } else if (c == '>' && in_tag) {
            in_tag = false;
        } else if (!in_tag && std::string_view(" \t\r\n\f\v").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

void insert_picture(App& app, double now) {
    if (!app.current_note || *app.current_note >= app.notes.size()) {
        set_status_str(app, "Open a note to put a picture in it", now);
        return;
    }
    FileDialogRequest request;
    request.title = "Insert a picture";
    request.filter = FileFilter{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "avif", "bmp", "svg"}};
    request.many = true;
    choose_paths(app, DialogKind::Open, std::move(request), [](App& app, std::vector<std::filesystem::path> picked, double) {
        for (std::filesystem::path& file : picked) app.attach_queue.push_back(std::move(file));
    }, now);
}

void find_unused_attachments(App& app, double now) {
    if (!app.fs) return;
    // An attachment is unused only when no note's links name it.
    wait_for_index_behind(app, now);
    std::vector<std::string> boards;
    std::function<void(const std::vector<VaultTreeNode>&)> walk = [&](const std::vector<VaultTreeNode>& nodes) {
        for (const VaultTreeNode& node : nodes) {
            if (node.is_folder()) {
                walk(*node.children);
            } else if (is_board_file(node.path.native())) {
                if (FsResult<std::string> text = read_text_anywhere(app, node.path)) boards.push_back(std::move(*text));
            }
        }
    };
    walk(app.tree.nodes);
    std::vector<std::filesystem::path> files = unlinked_attachments(app.index, app.tree.nodes, boards);
    if (files.empty()) {
        set_status_str(app, "Every attachment is linked from somewhere", now);
        return;
    }
    std::uint64_t total = 0;
    for (const auto& file : files) {
        const auto inside = vault_path_of(app.fs->root(), file);
        if (!inside) continue;
        if (FsResult<FsMeta> meta = app.fs->metadata(*inside)) total += meta->len;
    }
    app.pending_dialog = dialog_kind::UnlinkedAttachments{std::move(files), total};
}

void pick_unused_attachments(App& app, std::vector<std::filesystem::path> files, double) {
    std::vector<PickerItem> items = unused_attachment_rows(files, app.vault_path);
    app.unused_attachments = std::move(files);
    open_picker(app, "unused", "Unused attachments", "Find one to open…", IconKind::Image, std::move(items));
}

}  // namespace tavrik
