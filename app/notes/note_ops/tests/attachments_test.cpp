// Attachments: the folder the setting names, link texts, pasted pictures (PNG checked by
// pngcheck) and dropped files reused, converted, linked or copied, never over another file.
#include "app/notes/note_ops/attachments.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/notes/documents/note_tabs.h"
#include "app/process/file_dialogs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::OpsVault;
using testing_app::read_file;
using testing_app::write_file;
using Files = std::map<std::string, std::string>;
namespace stdfs = std::filesystem;

ClipboardPicture picture(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
    ClipboardPicture p{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) {
        p.rgba.push_back(static_cast<std::uint8_t>(seed + i));
        p.rgba.push_back(static_cast<std::uint8_t>(i * 3));
        p.rgba.push_back(seed);
        p.rgba.push_back(255);
    }
    return p;
}

// A 24-bit BMP of one colour: large on disk, tiny as lossless WebP.
std::string flat_bmp(std::uint32_t w, std::uint32_t h) {
    const std::uint32_t row = (w * 3 + 3) & ~3u;
    const std::uint32_t size = 54 + row * h;
    std::string b(54, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    b += std::string(row * h, '\x40');
    return b;
}

// Two frames of 1x1.
const std::string kAnimatedGif = std::string(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
    "\x21\xf9\x04\x00\x0a\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"
    "\x21\xf9\x04\x00\x0a\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00"
    "\x3b",
    6 + 7 + 6 + 8 + 10 + 5 + 8 + 10 + 5 + 1);

TEST(Attachments, TheFolderTheSettingNames) {
    const stdfs::path vault = "/v";
    const stdfs::path note = "/v/Notes/Here.md";
    struct Case {
        std::string setting;
        std::optional<stdfs::path> note;
        stdfs::path folder;
    };
    const Case cases[] = {
        {"", note, "/v/attachments"},
        {"   ", note, "/v/attachments"},
        {"./", note, "/v/Notes"},
        {"./", std::nullopt, "/v/attachments"},
        {"./attachments", note, "/v/Notes/attachments"},
        {"./", stdfs::path("/elsewhere/x.md"), "/v/attachments"},
        {"img\\pics", note, "/v/img/pics"},
        {"../x", note, "/v/x"},
        {"a/./../b", note, "/v/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(attachments_folder(vault, c.setting, c.note), c.folder) << c.setting;
}

TEST(Attachments, LinkTexts) {
    const stdfs::path vault = "/v";
    EXPECT_EQ(attachment_link("/v/attachments/report.pdf", vault), "[[attachments/report.pdf]]");
    EXPECT_EQ(attachment_link("/v/attachments/pic.PNG", vault), "![[attachments/pic.PNG]]");
    EXPECT_EQ(attachment_link("/v/a/song.mp3", vault), "![[a/song.mp3]]");
    EXPECT_EQ(attachment_link("/v/a/film.webm", vault), "![[a/film.webm]]");
    EXPECT_EQ(attachment_link("/v/Note.md", vault), "[[Note.md]]");
    EXPECT_EQ(attachment_link("/else/x.pdf", vault), "[[/else/x.pdf]]");
}

TEST(Attachments, PastedPicturesAreStoredOnceAndNamedByTime) {
    OpsVault v(Files{{"Here.md", ""}});
    const stdfs::path folder = v.root / "attachments";
    const ClipboardPictureRead first = std::optional(picture(4, 3, 1));
    PasteOutcome a = paste_picture(*v.app.fs, folder, false, first, "20240305101112");
    ASSERT_TRUE(std::holds_alternative<paste_outcome::Stored>(a));
    const stdfs::path stored = std::get<paste_outcome::Stored>(a).path;
    EXPECT_EQ(stored, folder / "Pasted image 20240305101112.png");
    const std::string check = "pngcheck -q '" + stored.string() + "' > /dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0) << "pngcheck must accept the pasted picture (and be installed)";

    // The same picture again: the first file.
    PasteOutcome again = paste_picture(*v.app.fs, folder, false, first, "20240305101113");
    EXPECT_EQ(std::get<paste_outcome::Stored>(again).path, stored);
    // Another picture in the same second: " 2".
    PasteOutcome other = paste_picture(*v.app.fs, folder, false, std::optional(picture(4, 3, 9)), "20240305101112");
    EXPECT_EQ(std::get<paste_outcome::Stored>(other).path, folder / "Pasted image 20240305101112 2.png");
    // WebP whenever the switch is on.
    PasteOutcome webp = paste_picture(*v.app.fs, folder, true, first, "20240305101112");
    const stdfs::path webp_path = std::get<paste_outcome::Stored>(webp).path;
    EXPECT_EQ(webp_path.extension(), ".webp");
    const std::string bytes = read_file(webp_path);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WEBPVP8L");

    EXPECT_TRUE(std::holds_alternative<paste_outcome::Nothing>(
        paste_picture(*v.app.fs, folder, false, std::optional<ClipboardPicture>{}, "x")));
    ClipboardPicture short_rows = picture(4, 3, 1);
    short_rows.rgba.resize(20);
    PasteOutcome malformed = paste_picture(*v.app.fs, folder, false, std::optional(short_rows), "x");
    EXPECT_EQ(std::get<paste_outcome::Failed>(malformed).error, "the clipboard image is malformed");
    PasteOutcome failed = paste_picture(*v.app.fs, folder, false, ClipboardPictureRead(make_error("held")), "x");
    EXPECT_EQ(std::get<paste_outcome::Failed>(failed).error, "held");
}

TEST(Attachments, DroppedFiles) {
    OpsVault v(Files{{"Here.md", ""}, {"attachments/old.PDF", "same bytes"}});
    const stdfs::path outside = make_temp_dir("tavrik-drop");
    const stdfs::path dest = v.root / "attachments";
    Fs& fs = *v.app.fs;

    // Already in the vault: linked where it is, nothing written.
    EXPECT_EQ(*drop_file(fs, v.root / "Here.md", v.root, dest, false, false), v.root / "Here.md");
    // A ".." path counts as outside.
    write_file(outside / "doc.pdf", "same bytes");
    const stdfs::path sneaky = v.root / ".." / outside.filename() / "doc.pdf";
    EXPECT_EQ(*drop_file(fs, sneaky, v.root, dest, false, false), dest / "old.PDF");  // identical: reused

    write_file(outside / "notes", "no extension");
    EXPECT_EQ(*drop_file(fs, outside / "notes", v.root, dest, false, false), dest / "notes");
    write_file(outside / "doc2.pdf", "other bytes");
    const stdfs::path copied = *drop_file(fs, outside / "doc2.pdf", v.root, dest, false, false);
    EXPECT_EQ(copied, dest / "doc2.pdf");
    EXPECT_FALSE(stdfs::is_symlink(copied));
    write_file(outside / "doc2.pdf", "changed bytes");
    EXPECT_EQ(*drop_file(fs, outside / "doc2.pdf", v.root, dest, false, false), dest / "doc2 2.pdf");
    EXPECT_EQ(read_file(dest / "doc2.pdf"), "other bytes");

    // Linked instead of copied.
    write_file(outside / "big.mov", "film");
    const stdfs::path linked = *drop_file(fs, outside / "big.mov", v.root, dest, true, false);
    EXPECT_TRUE(stdfs::is_symlink(linked));
    EXPECT_EQ(stdfs::read_symlink(linked), outside / "big.mov");

    // WebP only when smaller; an animated GIF stays as it is.
    write_file(outside / "photo.BMP", flat_bmp(64, 64));
    EXPECT_EQ(*drop_file(fs, outside / "photo.BMP", v.root, dest, false, true), dest / "photo.webp");
    write_file(outside / "anim.gif", kAnimatedGif);
    EXPECT_EQ(*drop_file(fs, outside / "anim.gif", v.root, dest, false, true), dest / "anim.gif");
    EXPECT_EQ(read_file(dest / "anim.gif"), kAnimatedGif);
    stdfs::remove_all(outside);
}

TEST(Attachments, PastedTexts) {
    const stdfs::path dir = make_temp_dir("tavrik-paste");
    write_file(dir / "my pic.png", "p");
    write_file(dir / "doc.pdf", "d");
    const std::string url_dir = dir.string();
    auto encoded = [](std::string s) {
        std::string out;
        for (char c : s) out += c == ' ' ? std::string("%20") : std::string(1, c);
        return out;
    };
    auto got = pasted_file_paths("file://" + encoded((dir / "my pic.png").string()) + "\r\n\nfile://" + url_dir + "/doc.pdf\n");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<stdfs::path>{dir / "my pic.png", dir / "doc.pdf"}));
    EXPECT_EQ(pasted_file_paths((dir / "my pic.png").string()), std::vector<stdfs::path>{dir / "my pic.png"});
    EXPECT_FALSE(pasted_file_paths((dir / "doc.pdf").string()));  // a plain path must name a picture
    EXPECT_FALSE(pasted_file_paths("file://" + url_dir + "/missing.png"));
    EXPECT_FALSE(pasted_file_paths("file://" + url_dir));  // a folder
    EXPECT_FALSE(pasted_file_paths("relative/pic.png"));
    EXPECT_FALSE(pasted_file_paths("  \n "));
    stdfs::remove_all(dir);

    EXPECT_TRUE(is_html_picture("  <meta charset='utf-8'><img src=\"x.png\">\n"));
    EXPECT_TRUE(is_html_picture("<IMG SRC=x>"));
    EXPECT_FALSE(is_html_picture("<img src=x> and words"));
    EXPECT_FALSE(is_html_picture("<b>bold</b>"));
    EXPECT_FALSE(is_html_picture(""));
}

TEST(Attachments, UnusedOnesAreFound) {
    OpsVault v(Files{{"Here.md", "![[used.png]]\n"}, {"used.png", "u"}, {"a/unused.pdf", "12345"}, {"b.mp3", "123"},
                     {"board.canvas", "{\"nodes\":[{\"type\":\"file\",\"file\":\"b.mp3\"}]}"}});
    find_unused_attachments(v.app, 0);
    ASSERT_TRUE(v.app.pending_dialog);
    auto& dialog = std::get<dialog_kind::UnlinkedAttachments>(*v.app.pending_dialog);
    EXPECT_EQ(dialog.files, std::vector<stdfs::path>{v.root / "a/unused.pdf"});
    EXPECT_EQ(dialog.total_bytes, 5u);
    pick_unused_attachments(v.app, dialog.files, 0);
    ASSERT_TRUE(v.app.palette && v.app.palette->picker);
    EXPECT_EQ(v.app.palette->picker->id, "unused");
    EXPECT_EQ(v.app.palette->picker->items.at(0).key, "0");
    EXPECT_EQ(v.app.palette->picker->items.at(0).subtitle, "a");

    OpsVault w(Files{{"Here.md", "![[used.png]]\n"}, {"used.png", "u"}});
    find_unused_attachments(w.app, 0);
    EXPECT_EQ(w.app.status.text, "Every attachment is linked from somewhere");
    EXPECT_FALSE(w.app.pending_dialog);
}

TEST(InsertPicture, TheChosenFilesAreQueuedInOrder) {
    OpsVault v(Files{{"Plan.md", "# Plan\n"}});
    auto dialogs = std::make_shared<ScriptedDialogs>();
    v.app.dialogs = dialogs;
    insert_picture(v.app, 0);
    EXPECT_EQ(v.app.status.text, "Open a note to put a picture in it");
    EXPECT_TRUE(dialogs->requests().empty());

    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    v.app.current_note = 0;
    dialogs->answer({"/p/c.png", "/p/a.jpg", "/p/b.svg"});
    insert_picture(v.app, 0);
    EXPECT_EQ(v.app.attach_queue, (std::vector<stdfs::path>{"/p/c.png", "/p/a.jpg", "/p/b.svg"}));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    const FileDialogRequest asked = dialogs->requests()[0];
    EXPECT_EQ(asked.title, "Insert a picture");
    EXPECT_TRUE(asked.many);
    EXPECT_EQ(asked.filter, (FileFilter{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "avif", "bmp", "svg"}}));
    // Cancelled: nothing more.
    dialogs->answer({});
    insert_picture(v.app, 0);
    EXPECT_EQ(v.app.attach_queue.size(), 3u);
}

}  // namespace
}  // namespace tavrik
