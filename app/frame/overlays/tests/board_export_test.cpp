#include "app/frame/overlays/board_export.h"

#include <gtest/gtest.h>

#include "app/process/file_dialogs.h"
#include "app/notes/documents/tests/temp_vault.h"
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
    Result<std::string> canvas(const OpenBoard&, std::span<const std::string> picked) override {
        picked_seen.assign(picked.begin(), picked.end());
        return std::string("{\"nodes\":[]}");
    }
    Result<std::string> svg(const OpenBoard&, const Fs*, const std::optional<std::filesystem::path>&,
                            const std::filesystem::path&, std::span<const std::string> picked, bool background) override {
        picked_seen.assign(picked.begin(), picked.end());
        background_seen = background;
        return std::string("<svg/>");
    }
    std::optional<std::string> svg_to_png(std::string_view svg, float scale) override {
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

TEST(BoardExport, StandInSaysSoAndLeavesTheChosenFileAlone) {
    ExportVault f;
    write_file(f.out / "Plan.canvas", "precious");
    f.dialogs.answer({f.out / "Plan.canvas"});
    auto stand_in = board_export_not_in_build();
    f.run({9, 2.0f, false, 0, true}, *stand_in);
    EXPECT_EQ(f.status(), "Couldn't export the board: board export isn't in this build");
    EXPECT_EQ(read_file(f.out / "Plan.canvas"), "precious");
    EXPECT_EQ(f.files_out(), 1u);

    f.dialogs.answer({f.out / "Plan.png"});
    f.run({9, 2.0f, false, 2, true}, *stand_in);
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
