#include "app/frame/overlays/board_export.h"

#include <gtest/gtest.h>

#include <new>

#include "app/process/file_dialogs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/area_state/board_tab_editor.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::read_file;
using testing_app::write_file;

class PickedBoard final : public BoardEditor {
public:
    std::vector<std::string> picked;
    std::uint64_t revision() const override { return 0; }
    std::string write_text() const override { return "{}"; }
    Reload reload(std::string_view) override { return Reload::Same; }
    std::vector<std::string> selection() const override { return picked; }
};

class FakeExporter final : public BoardExporter {
public:
    std::vector<std::string> picked_seen;
    bool background_seen = false;
    bool png_fails = false;
    bool png_runs_out = false;  // of memory, as a large board drawn at a large scale can
    Result<std::string> canvas(const OpenBoard&, std::span<const std::string> picked) override {
        picked_seen.assign(picked.begin(), picked.end());
        return std::string("{\"nodes\":[]}");
    }
    Result<std::string> svg(const OpenBoard&, const Theme&, Fs*, const std::optional<std::filesystem::path>&,
                            const std::filesystem::path&, std::span<const std::string> picked, bool background) override {
        picked_seen.assign(picked.begin(), picked.end());
        background_seen = background;
        return std::string("<svg/>");
    }
    std::optional<std::string> svg_to_png(std::string_view svg, float scale) override {
        if (png_runs_out) throw std::bad_alloc();
        if (png_fails) return std::nullopt;
        return "PNG " + std::string(svg) + " x" + std::to_string(int(scale));
    }
};

struct ExportVault : testing_app::TempVault {
    std::filesystem::path out = testing_app::make_temp_dir("tavrik-export-out");
    ScriptedDialogs dialogs;
    FakeExporter exporter;
    PickedBoard* board = nullptr;

    ExportVault() : TempVault("tavrik-export") {
        OpenBoard b;
        b.path = root / "Plans" / "Plan.canvas";
        b.tab_id = 9;
        auto editor = std::make_unique<PickedBoard>();
        board = editor.get();
        b.editor = std::move(editor);
        app.boards.push_back(std::move(b));
    }
    ~ExportVault() {
        std::error_code ec;
        std::filesystem::remove_all(out, ec);
    }
    void run(BoardExportDialog request, BoardExporter& with) { run_board_export(app, request, dialogs, with, 1.0); }
    std::string status() const { return app.status.text.value_or(""); }
    std::size_t files_out() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(out), {}));
    }
};

TEST(BoardExport, SuggestedNamesAndRows) {
    const std::pair<std::filesystem::path, const char*> names[] = {
        {"/v/Plan.canvas", "Plan"}, {"/v/my.plan.canvas", "my.plan"}, {"/v/.canvas", ".canvas"},
        {"/v/..", ".."},            {"/v/", "Board"},                 {"/v/Plan", "Plan"},
        {"/v/\xff.canvas", "Board"}};
    for (const auto& [path, name] : names) EXPECT_EQ(export_suggested_name(path), name) << path;

    EXPECT_FLOAT_EQ(board_export_height(board_export_rows(0, false)), 196);
    EXPECT_FLOAT_EQ(board_export_height(board_export_rows(1, false)), 232);
    EXPECT_FLOAT_EQ(board_export_height(board_export_rows(2, false)), 268);
    EXPECT_FLOAT_EQ(board_export_height(board_export_rows(2, true)), 304);
    EXPECT_FALSE(board_export_rows(0, true).background);
}

// The program's exporter on a real board: each format, the selection's cards and the arrows
// between them only; an editor without a board exports nothing and leaves the file alone.
TEST(BoardExport, TheExporterWritesTheBoardsCardsInEachFormat) {
    ExportVault f;
    Result<std::unique_ptr<BoardEditor>> real = open_board_editor(
        R"({"nodes":[{"id":"a","type":"text","text":"Fish & <chips>","x":0,"y":0,"width":200,"height":100},)"
        R"({"id":"b","type":"link","url":"https://example.com","x":300,"y":0,"width":200,"height":100},)"
        R"({"id":"c","type":"text","text":"C","x":0,"y":300,"width":200,"height":100}],)"
        R"("edges":[{"id":"ab","fromNode":"a","toNode":"b"},{"id":"bc","fromNode":"b","toNode":"c"}],"mine":1})",
        7);
    ASSERT_TRUE(real.ok());
    f.app.boards[0].editor = std::move(*real);
    BoardEditor& editor = *f.app.boards[0].editor;
    auto exporter = board_file_exporter();
    const std::vector<std::string> picked = {"a", "b"};
    Result<std::string> part = exporter->canvas(f.app.boards[0], picked);
    ASSERT_TRUE(part.ok());
    EXPECT_EQ(*part, "{\n\t\"nodes\":[\n"
                     "\t\t{\"id\":\"a\",\"type\":\"text\",\"text\":\"Fish & <chips>\",\"x\":0,\"y\":0,\"width\":200,\"height\":100},\n"
                     "\t\t{\"id\":\"b\",\"type\":\"link\",\"url\":\"https://example.com\",\"x\":300,\"y\":0,\"width\":200,\"height\":100}\n"
                     "\t],\n\t\"edges\":[\n\t\t{\"id\":\"ab\",\"fromNode\":\"a\",\"toNode\":\"b\"}\n\t],\n\t\"mine\":1\n}");
    EXPECT_EQ(*exporter->canvas(f.app.boards[0], {}), editor.write_text());
    Result<std::string> svg = exporter->svg(f.app.boards[0], f.app.theme, f.app.fs.get(), f.root, f.root, picked, true);
    ASSERT_TRUE(svg.ok());
    EXPECT_TRUE(svg->starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                 "width=\"580\" height=\"180\" viewBox=\"-40.0 -40.0 580.0 180.0\">\n"));
    EXPECT_NE(svg->find(">Fish &amp; &lt;chips&gt;</text>"), std::string::npos);
    EXPECT_NE(svg->find("<polyline"), std::string::npos);
    EXPECT_EQ(svg->find(">C</text>"), std::string::npos);
    // Drawn at twice its size (a document without text: fontconfig keeps its caches to the end).
    std::optional<std::string> png = exporter->svg_to_png(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\" viewBox=\"-10.0 0.0 30.0 20.0\">\n"
        "<rect x=\"-10.0\" y=\"0.0\" width=\"30.0\" height=\"20.0\" fill=\"#ff0000\"/>\n</svg>\n",
        2.0f);
    ASSERT_TRUE(png);
    ASSERT_GE(png->size(), 24u);
    EXPECT_TRUE(png->starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(png->substr(16, 8), std::string("\0\0\0\x3c\0\0\0\x28", 8));  // 60 x 40
    EXPECT_FALSE(exporter->svg_to_png("not a picture", 2.0f));

    f.app.boards[0].editor = std::make_unique<PickedBoard>();
    write_file(f.out / "Plan.canvas", "precious");
    f.dialogs.answer({f.out / "Plan.canvas"});
    f.run({9, 2.0f, false, 0, true}, *exporter);
    EXPECT_EQ(f.status(), "Couldn't export the board: it isn't a board");
    EXPECT_EQ(read_file(f.out / "Plan.canvas"), "precious");
    EXPECT_EQ(f.files_out(), 1u);

    f.dialogs.answer({f.out / "Plan.png"});
    f.run({9, 2.0f, false, 2, true}, *exporter);
    EXPECT_FALSE(std::filesystem::exists(f.out / "Plan.png"));
    EXPECT_EQ(f.files_out(), 1u);
}

TEST(BoardExport, WritesEachFormatWhereTheUserChose) {
    ExportVault f;
    f.board->picked = {"a", "b"};
    write_file(f.out / "Plan.canvas", "old");
    for (const char* name : {"Plan.canvas", "Plan.svg", "Plan.png"}) f.dialogs.answer({f.out / name});
    f.run({9, 2.0f, true, 0, true}, f.exporter);
    EXPECT_EQ(read_file(f.out / "Plan.canvas"), "{\"nodes\":[]}");
    EXPECT_EQ(f.exporter.picked_seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.status(), "Board exported to “Plan.canvas”");

    f.run({9, 2.0f, false, 1, false}, f.exporter);
    EXPECT_EQ(read_file(f.out / "Plan.svg"), "<svg/>");
    EXPECT_TRUE(f.exporter.picked_seen.empty());
    EXPECT_FALSE(f.exporter.background_seen);

    f.run({9, 3.0f, false, 2, true}, f.exporter);
    EXPECT_EQ(read_file(f.out / "Plan.png"), "PNG <svg/> x3");
    EXPECT_EQ(f.files_out(), 3u);  // no temporaries left behind

    const std::vector<FileDialogRequest> saves = f.dialogs.requests();
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[0].title, "Export the board as JSON Canvas");
    EXPECT_EQ(saves[0].file_name, "Plan.canvas");
    EXPECT_EQ(saves[2].file_name, "Plan.png");
    EXPECT_EQ(saves[2].filter, (FileFilter{"PNG", {"png"}}));
}

TEST(BoardExport, FailuresWriteNothing) {
    ExportVault f;
    f.exporter.png_fails = true;
    write_file(f.out / "Plan.png", "old picture");
    f.dialogs.answer({f.out / "Plan.png"});
    f.run({9, 2.0f, false, 2, true}, f.exporter);
    EXPECT_EQ(f.status(), "Couldn't draw the board as a picture");
    EXPECT_EQ(read_file(f.out / "Plan.png"), "old picture");

    // Out of memory while drawing: the export ends with that said, the old file kept whole.
    f.exporter.png_runs_out = true;
    f.dialogs.answer({f.out / "Plan.png"});
    f.run({9, 2.0f, false, 2, true}, f.exporter);
    EXPECT_EQ(f.status(), "Couldn't export the board: there wasn't enough memory");
    EXPECT_EQ(read_file(f.out / "Plan.png"), "old picture");
    EXPECT_EQ(f.files_out(), 1u);
    f.exporter.png_runs_out = false;

    // A folder where the file should go: the write fails and says where.
    std::filesystem::create_directories(f.out / "taken.svg");
    f.dialogs.answer({f.out / "taken.svg"});
    f.run({9, 2.0f, false, 1, true}, f.exporter);
    EXPECT_TRUE(f.status().starts_with("Couldn't write “")) << f.status();

    // Cancelled: nothing asked of the exporter, nothing said.
    f.app.status.text.reset();
    f.exporter.picked_seen = {"untouched"};
    f.run({9, 2.0f, false, 0, true}, f.exporter);
    EXPECT_EQ(f.status(), "");
    EXPECT_EQ(f.exporter.picked_seen, std::vector<std::string>{"untouched"});

    // A board that is no longer open: not even asked where.
    const std::size_t asked = f.dialogs.requests().size();
    f.run({42, 2.0f, false, 0, true}, f.exporter);
    EXPECT_EQ(f.dialogs.requests().size(), asked);
}

}  // namespace
}  // namespace tavrik
