#include "ui/kit/dialog/file_picker.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavrik {
namespace {

namespace fs = std::filesystem;

// A folder holding: Alpha/, beta/, .hidden/, notes.md, Picture.PNG, todo.txt.
struct Tree {
    fs::path root = fs::temp_directory_path() / ("picker-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Tree() {
        fs::remove_all(root);
        fs::create_directories(root / "Alpha");
        fs::create_directories(root / "beta");
        fs::create_directories(root / ".hidden");
        for (const char* name : {"notes.md", "Picture.PNG", "todo.txt"}) std::ofstream(root / name) << "x";
    }
    ~Tree() { fs::remove_all(root); }
};

std::vector<std::string> names(const FilePickerState& state) {
    std::vector<std::string> out;
    for (const PickerEntry& e : state.entries) out.push_back(e.name + (e.folder ? "/" : ""));
    return out;
}

TEST(FilePicker, ListsFoldersThenOfferedFilesWithoutHiddenOnes) {
    Tree t;
    const struct {
        PickerMode mode;
        std::vector<std::string> extensions;
        std::vector<std::string> rows;
    } cases[] = {
        {PickerMode::Folder, {}, {"Alpha/", "beta/"}},
        {PickerMode::OpenFile, {}, {"Alpha/", "beta/", "Picture.PNG", "notes.md", "todo.txt"}},
        {PickerMode::OpenFiles, {"png", "md"}, {"Alpha/", "beta/", "Picture.PNG", "notes.md"}},
    };
    for (const auto& c : cases) {
        const FilePickerState state = open_file_picker(c.mode, "t", t.root, "", c.extensions);
        EXPECT_EQ(names(state), c.rows);
        EXPECT_EQ(state.field, t.root.string() + "/");
    }
}

TEST(FilePicker, ReturnEntersFoldersAndChoosesWhereTheFieldPoints) {
    Tree t;
    FilePickerState state = open_file_picker(PickerMode::Folder, "t", t.root, "", {});
    picker_step(state, 1);  // Alpha
    EXPECT_EQ(state.field, (t.root / "Alpha").string() + "/");
    EXPECT_FALSE(picker_activate(state));  // entered, not chosen
    EXPECT_EQ(state.folder, t.root / "Alpha");
    EXPECT_EQ(picker_activate(state), (std::vector<fs::path>{t.root / "Alpha"}));

    picker_up(state);
    EXPECT_EQ(state.folder, t.root);
    state.field = "beta";  // relative to the listed folder
    EXPECT_FALSE(picker_activate(state));
    EXPECT_EQ(state.folder, t.root / "beta");

    state.field = (t.root / "nowhere").string();
    EXPECT_FALSE(picker_activate(state));
    EXPECT_NE(state.message.find("no folder"), std::string::npos) << state.message;

    // Choose takes the picked row without entering it.
    picker_up(state);
    picker_step(state, 2);
    EXPECT_EQ(picker_choose(state), (std::vector<fs::path>{t.root / "beta"}));
    // Above the first row the field counts again.
    picker_step(state, -5);
    EXPECT_FALSE(state.selected);
}

TEST(FilePicker, OpeningAndSaving) {
    Tree t;
    FilePickerState open = open_file_picker(PickerMode::OpenFile, "t", t.root, "", {});
    EXPECT_FALSE(picker_activate(open));  // the listed folder is no file
    EXPECT_EQ(open.message, "Pick a file.");
    open.field = "notes.md";
    EXPECT_EQ(picker_activate(open), (std::vector<fs::path>{t.root / "notes.md"}));
    open.field = "gone.md";
    EXPECT_FALSE(picker_activate(open));

    FilePickerState save = open_file_picker(PickerMode::Save, "t", t.root, "Copy.md", {});
    EXPECT_EQ(save.field, (t.root / "Copy.md").string());
    picker_step(save, 1);
    EXPECT_FALSE(picker_activate(save));  // into Alpha, the name goes along
    EXPECT_EQ(save.field, (t.root / "Alpha" / "Copy.md").string());
    EXPECT_EQ(picker_activate(save), (std::vector<fs::path>{t.root / "Alpha" / "Copy.md"}));

    // An existing file is replaced only when chosen a second time.
    save.field = (t.root / "todo.txt").string();
    EXPECT_FALSE(picker_activate(save));
    EXPECT_EQ(picker_activate(save), (std::vector<fs::path>{t.root / "todo.txt"}));
}

TEST(FilePicker, NewFolder) {
    Tree t;
    FilePickerState state = open_file_picker(PickerMode::Folder, "t", t.root, "", {});
    for (const char* bad : {"", "..", "a/b", "Alpha"}) {
        EXPECT_FALSE(picker_make_folder(state, bad)) << bad;
        EXPECT_FALSE(state.message.empty()) << bad;
        EXPECT_EQ(state.folder, t.root);
    }
    EXPECT_TRUE(picker_make_folder(state, "Gamma"));
    EXPECT_TRUE(fs::is_directory(t.root / "Gamma"));
    EXPECT_EQ(state.folder, t.root / "Gamma");
}

TEST(FilePicker, StartsAtHomeWhenTheStartIsNoFolder) {
    Tree t;
    const FilePickerState state = open_file_picker(PickerMode::Folder, "t", t.root / "notes.md", "", {});
    EXPECT_NE(state.folder, t.root / "notes.md");
    EXPECT_TRUE(fs::is_directory(state.folder));
}

}  // namespace
}  // namespace tavrik
