// Exporting a note as a web page: pictures and media embedded as data (checked against
// Python's base64 and mimetypes), file addresses (checked against urllib's quote), the print
// page in a private folder under a cleaned title.
#include "app/notes/note_ops/web_export.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/stat.h>

#include "app/launch/preview/bars_renderer.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "ui/views/math/math_font.h"
#include "ui/views/math/math_renderer.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::OpsVault;
using testing_app::read_file;
using testing_app::write_file;
using Files = std::map<std::string, std::string>;

// Runs python3 with the script and an argument; its standard output.
std::string python(const std::string& script, const std::string& arg) {
    const std::filesystem::path dir = make_temp_dir("tavrik-web-oracle");
    write_file(dir / "oracle.py", script);
    write_file(dir / "arg", arg);
    const std::string command = "python3 " + (dir / "oracle.py").string() + " " + (dir / "arg").string();
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return out;
}

TEST(WebExport, PicturesAreEmbeddedAsData) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 300; ++i) png += static_cast<char>(i * 7);
    OpsVault v(Files{{"Notes/Here.md", "![[pic.png]]\n\n![[clip.ogg]]\n"}, {"Notes/pic.png", png}, {"Notes/clip.ogg", "OggS"}});
    PageResolver resolver("", v.app.fs, v.app.links, v.root / "Notes/Here.md");

    const auto data = resolver.image("pic.png");
    ASSERT_TRUE(data);
    const std::string expected = python(
        "import base64, mimetypes, sys\n"
        "p = open(sys.argv[1], 'rb').read().decode()\n"
        "print('data:' + mimetypes.guess_type(p)[0] + ';base64,' + base64.b64encode(open(p, 'rb').read()).decode(), end='')\n",
        (v.root / "Notes/pic.png").string());
    ASSERT_FALSE(expected.empty()) << "python3 is needed for this check";
    EXPECT_EQ(*data, expected);
    EXPECT_EQ(resolver.media("clip.ogg"), "data:audio/ogg;base64,T2dnUw==");

    EXPECT_EQ(resolver.image("https://example.org/a.png"), "https://example.org/a.png");
    EXPECT_EQ(resolver.image("DATA:image/png;base64,AA"), "DATA:image/png;base64,AA");
    EXPECT_FALSE(resolver.image("missing.png"));
    EXPECT_FALSE(resolver.image("Here.md"));  // not a picture
    EXPECT_FALSE(resolver.math("x^2", 1));
    EXPECT_FALSE(resolver.drawn_block("mermaid", "graph TD"));
}

// Formulas and drawn blocks are drawn by the registry's renderers as inline SVG; what has no
// renderer, or fails, keeps its text.
TEST(WebExport, FormulasAndDrawnBlocksBecomeInlineSvg) {
    OpsVault v(Files{{"Notes/Here.md", "x\n"}});
    auto registry = new_diagram_registry(nullptr);
    for (auto& renderer : math::math_renderers()) register_diagram_renderer(*registry, renderer);
    register_diagram_renderer(*registry, std::make_shared<BarsRenderer>());
    PageResolver resolver("", v.app.fs, v.app.links, v.root / "Notes/Here.md", registry.get(), EditorColors{});
    const auto bars = resolver.drawn_block("bars", "a: 1\nb: 2");
    ASSERT_TRUE(bars);
    EXPECT_TRUE(bars->starts_with("<svg")) << *bars;
    EXPECT_FALSE(resolver.drawn_block("bars", "no numbers here"));
    EXPECT_FALSE(resolver.drawn_block("mermaid", "graph TD"));
    const auto flowchart = resolver.drawn_block("mermaid", "graph TD\nA --> B");
    ASSERT_TRUE(flowchart);
    EXPECT_TRUE(flowchart->starts_with("<svg")) << *flowchart;
    if (math::default_math_font()) {
        const auto formula = resolver.math("x^2", 1);
        ASSERT_TRUE(formula);
        EXPECT_TRUE(formula->starts_with("<svg")) << *formula;
        EXPECT_TRUE(resolver.math("x", 0));
        EXPECT_FALSE(resolver.math("\\frac{a}", 1));
    }
}

TEST(WebExport, LargeMediaPlaysWhereItLies) {
    OpsVault v(Files{{"Here.md", "x\n"}});
    const auto big = v.root / "big film.mp4";
    {
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fseek(f, static_cast<long>(kEmbedLimit), SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    v.rescan();
    PageResolver resolver("", v.app.fs, v.app.links, v.root / "Here.md");
    EXPECT_EQ(resolver.media("big film.mp4"), file_url(big));
    EXPECT_FALSE(resolver.image("big film.mp4"));
}

// A picture or a clip the note names outside the vault, by "../", by an absolute path or
// through a link in the vault, is never read into the page.
TEST(WebExport, FilesOutsideTheVaultAreNotCarried) {
    const std::filesystem::path outside = make_temp_dir("tavrik-web-outside");
    std::string png("\x89PNG\r\n\x1a\n", 8);
    write_file(outside / "outside.png", png + "SECRET");
    write_file(outside / "outside.ogg", "OggS-SECRET");
    OpsVault v(Files{{"Here.md", "x\n"}, {"in.png", png}});
    std::filesystem::create_symlink(outside / "outside.png", v.root / "leak.png");
    std::filesystem::create_symlink(outside, v.root / "away");
    v.rescan();
    PageResolver resolver("", v.app.fs, v.app.links, v.root / "Here.md");
    const std::string up = "../" + outside.filename().string() + "/";
    for (const std::string& target : {up + "outside.png", (outside / "outside.png").string(), std::string("leak.png"),
                                      std::string("away/outside.png")}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(resolver.image(target));
    }
    for (const std::string& target : {up + "outside.ogg", (outside / "outside.ogg").string(), std::string("away/outside.ogg")}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(resolver.media(target));
    }
    // The vault's own pictures still come, by name or by their absolute path.
    EXPECT_TRUE(resolver.image("in.png"));
    EXPECT_TRUE(resolver.image((v.root / "in.png").string()));
    std::filesystem::remove_all(outside);
}

TEST(WebExport, FileAddressesMatchUrllib) {
    const std::string paths[] = {"/home/me/My song.mp3", "/tmp/a#b%c/ü.ogg", "relative/x y.mp4", "/a~b_c-d.e/:f"};
    for (const std::string& p : paths) {
        const std::string quoted = python(
            "import sys, urllib.parse\n"
            "p = open(sys.argv[1], encoding='utf-8').read()\n"
            "print(('file://' if p.startswith('/') else 'file:///') + urllib.parse.quote(p, safe='/:'), end='')\n",
            p);
        ASSERT_FALSE(quoted.empty());
        EXPECT_EQ(file_url(p), quoted) << p;
    }
    EXPECT_EQ(file_url("C:\\Music\\My song.mp3"), "file:///C:/Music/My%20song.mp3");
}

TEST(WebExport, ExportWritesWhereTheUserPicksAndPrintStaysPrivate) {
    OpsVault v(Files{{"Plan.md", "---\ntitle: ../../Escape\n---\n# Plan\n\nText with ![[p.png]]\n"}, {"p.png", "PNGDATA"}});
    auto dialogs = std::make_shared<ScriptedDialogs>();
    v.app.dialogs = dialogs;
    const std::filesystem::path out = make_temp_dir("tavrik-web-out");
    dialogs->answer({out / "page.html"});
    export_web_page(v.app, v.root / "Plan.md", false, 0);
    const std::string page = read_file(out / "page.html");
    EXPECT_NE(page.find("data:image/png;base64,UE5HREFUQQ=="), std::string::npos);
    EXPECT_EQ(page.find("window.print"), std::string::npos);
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].title, "Export as a web page");
    EXPECT_EQ(dialogs->requests()[0].filter, (FileFilter{"Web page", {"html"}}));

    // Printing: the page goes into a folder only this user can enter, under a cleaned title.
    export_web_page(v.app, v.root / "Plan.md", true, 0);
    EXPECT_EQ(v.app.status.text, "Opened in your browser, to print");
    const auto calls = v.shell->calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::filesystem::path printed(calls[0].target);
    EXPECT_TRUE(std::filesystem::exists(printed));
    EXPECT_EQ(printed.extension(), ".html");
    EXPECT_EQ(printed.parent_path().filename().string().rfind("tavrik-print-", 0), 0u);
    struct stat st{};
    ASSERT_EQ(::stat(printed.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(printed.filename().string().find(".."), std::string::npos);
    std::filesystem::remove_all(printed.parent_path());
    std::filesystem::remove_all(out);
}

// A page exported over one of the vault's own documents would replace it with no version kept:
// the note, and a board reached through a link from outside, stay as they were; a page of the
// vault's that is no document is written over.
TEST(WebExport, AnExportNeverReplacesANoteOfTheVault) {
    OpsVault v(Files{{"Plan.md", "# Plan\n\nwords\n"}, {"Map.canvas", "{}"}, {"old.html", "old"}});
    auto dialogs = std::make_shared<ScriptedDialogs>();
    v.app.dialogs = dialogs;
    const std::filesystem::path out = make_temp_dir("tavrik-web-out");
    std::filesystem::create_symlink(v.root / "Map.canvas", out / "map.html");
    for (const std::filesystem::path& picked : {v.root / "Plan.md", v.root / "." / "Plan.md", out / "map.html"}) {
        dialogs->answer({picked});
        export_web_page(v.app, v.root / "Plan.md", false, 0);
        EXPECT_NE(v.app.status.text.value_or("").find("an export never replaces"), std::string::npos) << picked;
    }
    EXPECT_EQ(read_file(v.root / "Plan.md"), "# Plan\n\nwords\n");
    EXPECT_EQ(read_file(v.root / "Map.canvas"), "{}");
    dialogs->answer({v.root / "old.html"});
    export_web_page(v.app, v.root / "Plan.md", false, 0);
    EXPECT_NE(read_file(v.root / "old.html").find("<!doctype html>"), std::string::npos);
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace tavrik
