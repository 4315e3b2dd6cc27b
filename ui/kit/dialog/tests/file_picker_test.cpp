#include "ui/kit/dialog/file_picker.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "shared/tests/bounded_child.h"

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
        {PickerMode::Folder, {}, {"Alpha/", "beta/", "Picture.PNG", "notes.md", "todo.txt"}},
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
    // A typed folder is chosen by the first Return, relative to the folder entered.
    for (const std::string& typed : {std::string("beta"), std::string("beta/"), (t.root / "beta").string()}) {
        state.field = typed;
        picker_follow_field(state);
        EXPECT_EQ(picker_activate(state), (std::vector<fs::path>{t.root / "beta"})) << typed;
    }
    picker_enter(state, t.root / "beta");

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

// The list follows the typed path; Tab goes in, and a file picker's Return still goes in too.
TEST(FilePicker, TheListFollowsTheTypedPath) {
    Tree t;
    fs::create_directories(t.root / "Alpha" / "Inner");
    std::ofstream(t.root / "Alpha" / "a.md") << "x";
    const struct {
        std::string typed;
        fs::path listed;
        std::vector<std::string> rows;
    } cases[] = {
        {"Alpha/", t.root / "Alpha", {"Inner/", "a.md"}},
        {(t.root / "Alpha").string() + "/", t.root / "Alpha", {"Inner/", "a.md"}},
        {"al", t.root, {"Alpha/"}},  // the names it begins, whatever their case
        {"n", t.root, {"notes.md"}},
        {"", t.root, {"Alpha/", "beta/", "Picture.PNG", "notes.md", "todo.txt"}},
        {"nowhere/de", t.root, {"Alpha/", "beta/", "Picture.PNG", "notes.md", "todo.txt"}},  // as it was
    };
    for (const auto& c : cases) {
        FilePickerState state = open_file_picker(PickerMode::Folder, "t", t.root, "", {});
        state.field = c.typed;
        picker_follow_field(state);
        EXPECT_EQ(state.folder, c.listed) << c.typed;
        EXPECT_EQ(names(state), c.rows) << c.typed;
        EXPECT_EQ(state.field, c.typed);
    }

    FilePickerState state = open_file_picker(PickerMode::Folder, "t", t.root, "", {});
    state.field = "al";
    picker_follow_field(state);
    picker_tab(state);  // the one folder it begins
    EXPECT_EQ(state.folder, t.root / "Alpha");
    EXPECT_EQ(state.field, (t.root / "Alpha").string() + "/");
    state.field = "Inner";
    picker_tab(state);
    EXPECT_EQ(state.folder, t.root / "Alpha" / "Inner");
    // A folder picker's files are shown, never picked.
    picker_enter(state, t.root);
    picker_step(state, 10);
    EXPECT_EQ(state.selected, std::optional<std::size_t>(1));  // beta, the last folder
    EXPECT_EQ(picker_choose(state), (std::vector<fs::path>{t.root / "beta"}));

    FilePickerState open = open_file_picker(PickerMode::OpenFile, "t", t.root, "", {});
    open.field = "Alpha";
    EXPECT_FALSE(picker_activate(open));
    EXPECT_EQ(open.folder, t.root / "Alpha");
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

// A folder the picker may not list (mode 000) is refused wherever it is met, with the message
// saying so: listed as empty, it would be chosen as an empty vault. Root reads any folder, so
// the cases run in a child that has become nobody.
TEST(FilePicker, RefusesAFolderItCantRead) {
    Tree t;
    const fs::path locked = t.root / "Locked";
    fs::create_directory(locked);
    std::ofstream(locked / "Secret.md") << "x";
    fs::permissions(t.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(locked, fs::perms::none);
    struct Restore {
        fs::path path;
        ~Restore() {
            std::error_code ec;
            fs::permissions(path, fs::perms::owner_all, ec);
        }
    } restore{locked};
    const std::string refusal = "The folder \u201cLocked\u201d can't be read.";

    const auto at_root = [&] { return open_file_picker(PickerMode::Folder, "t", t.root, "", {}); };
    const auto typed = [&](std::string field) {
        FilePickerState state = at_root();
        state.field = std::move(field);
        return state;
    };
    const auto picked = [&] {
        FilePickerState state = at_root();
        picker_step(state, 2);  // Alpha, Locked, beta
        return state;
    };
    using Step = std::optional<std::vector<fs::path>> (*)(FilePickerState&);
    const struct {
        const char* name;
        std::function<FilePickerState()> start;
        Step step;
        fs::path stays_in;
    } cases[] = {
        {"typed, Return", [&] { return typed(locked.string() + "/"); }, picker_activate, t.root},
        {"typed, Choose", [&] { return typed(locked.string()); }, picker_choose, t.root},
        {"picked row, Return", picked, picker_activate, t.root},
        {"picked row, Choose", picked, picker_choose, t.root},
        // Started there (the vault's folder, say): it lists as nothing and is still not chosen.
        {"listed, Return", [&] { return open_file_picker(PickerMode::Folder, "t", locked, "", {}); }, picker_activate, locked},
        {"listed, Choose", [&] { return open_file_picker(PickerMode::Folder, "t", locked, "", {}); }, picker_choose, locked},
    };
    // The child's exit code: a bit for each case that failed, 64 when the folder beside it
    // wasn't chosen, 128 and up when it couldn't run.
    const testing_child::ChildEnd end = testing_child::run_bounded(
        [&] {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 128;
            if (!fs::is_directory(t.root)) return 129;
            int failed = 0;
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                FilePickerState state = cases[i].start();
                if (cases[i].step(state) || state.folder != cases[i].stays_in || state.message != refusal) failed |= 1 << i;
            }
            FilePickerState beside = typed((t.root / "Alpha").string());
            if (picker_choose(beside) != std::vector<fs::path>{t.root / "Alpha"}) failed |= 64;
            return failed;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(end.finished);
    ASSERT_NE(end.exit_code, 128) << "couldn't become nobody";
    ASSERT_NE(end.exit_code, 129) << t.root << " can't be reached as nobody";
    ASSERT_GE(end.exit_code, 0) << "the child died";
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(end.exit_code & (1 << i)) << cases[i].name;
    EXPECT_FALSE(end.exit_code & 64) << "the readable folder beside it wasn't chosen";
}

TEST(FilePicker, StartsAtHomeWhenTheStartIsNoFolder) {
    Tree t;
    const FilePickerState state = open_file_picker(PickerMode::Folder, "t", t.root / "notes.md", "", {});
    EXPECT_NE(state.folder, t.root / "notes.md");
    EXPECT_TRUE(fs::is_directory(state.folder));
}

}  // namespace
}  // namespace tavrik
