#include "app/notes/dialogs/dialog_spec.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/tests/app_test_util.h"
#include "ui/kit/widgets/buttons.h"

namespace tavrik {
namespace {

using Style = ButtonStyle;

std::string buttons_of(const DialogSpec& spec) {
    std::string out;
    for (const DialogButton& b : spec.buttons) {
        if (!out.empty()) out += " | ";
        out += b.label;
        out += b.style == Style::Primary ? " (primary)" : b.style == Style::Danger ? " (danger)" : "";
    }
    return out;
}

PendingDialog unlock(std::filesystem::path vault, bool wrong) {
    dialog_kind::Unlock d;
    d.vault = std::move(vault);
    d.wrong = wrong;
    return d;
}

PendingDialog new_vault(std::optional<std::string> error) {
    dialog_kind::NewEncryptedVault d;
    d.vault = "/home/a/Secret.tvault";
    d.error = std::move(error);
    return d;
}

const auto no_folder = [](const std::filesystem::path&) { return false; };

TEST(DialogSpec, EveryKindShowsItsTitleButtonsAndEnterRule) {
    struct Case {
        const char* name;
        std::function<PendingDialog()> make;
        std::string title;
        std::string buttons;
        bool enter;
    };
    const std::vector<Case> cases = {
        {"couldn't save note", [] { return PendingDialog{dialog_kind::CouldntSaveNote{"disk full", 3}}; },
         "Couldn't save this note", "Try again (primary) | Close anyway (danger) | Keep open", true},
        {"before quit", [] { return PendingDialog{dialog_kind::CouldntSaveBeforeQuit{{"a", "b"}}}; },
         "Couldn't save before quitting", "Try again (primary) | Quit anyway (danger) | Cancel", true},
        {"before switch", [] { return PendingDialog{dialog_kind::CouldntSaveBeforeSwitch{"/v", {"a"}}}; },
         "Couldn't save before switching folders", "Try again (primary) | Switch anyway (danger) | Cancel", true},
        {"note to trash", [] { return PendingDialog{dialog_kind::MoveToTrash{"/v/notes/Plan.md"}}; },
         "Move “Plan” to Trash?", "Move to Trash (danger) | Cancel", true},
        {"picture to trash", [] { return PendingDialog{dialog_kind::MoveToTrash{"/v/pictures/a.png"}}; },
         "Move “a.png” to Trash?", "Move to Trash (danger) | Cancel", true},
        {"many to trash", [] { return PendingDialog{dialog_kind::MoveManyToTrash{{"/v/a.md", "/v/b.md"}}}; },
         "Move 2 items to Trash?", "Move to Trash (danger) | Cancel", true},
        {"none to trash", [] { return PendingDialog{dialog_kind::MoveManyToTrash{}}; }, "Move 0 items to Trash?",
         "Move to Trash (danger) | Cancel", true},
        {"delete one", [] { return PendingDialog{dialog_kind::DeletePermanently{{"/v/a.md"}}}; },
         "Delete “a.md” permanently?", "Delete permanently (danger) | Cancel", true},
        {"delete three", [] { return PendingDialog{dialog_kind::DeletePermanently{{"/v/a", "/v/b", "/v/c"}}}; },
         "Delete 3 items permanently?", "Delete permanently (danger) | Cancel", true},
        {"forget one entry", [] { return PendingDialog{dialog_kind::DeleteManyPermanently{{"x"}}}; },
         "Delete it permanently?", "Delete permanently (danger) | Cancel", true},
        {"forget two entries", [] { return PendingDialog{dialog_kind::DeleteManyPermanently{{"x", "y"}}}; },
         "Delete 2 items permanently?", "Delete permanently (danger) | Cancel", true},
        {"one attachment", [] { return PendingDialog{dialog_kind::UnlinkedAttachments{{"/v/a.png"}, 900}}; },
         "1 attachment isn't linked from anywhere", "Move to Recently deleted (danger) | Show them | Cancel", true},
        {"plugin asks", [] { return PendingDialog{dialog_kind::PluginAsks{"p", "Let it in?", "b", "h", {}, {}}}; },
         "Let it in?", "Allow (primary) | Not now", false},
        {"install", [] { return PendingDialog{dialog_kind::InstallPlugin{"Install it?", "b", {}, nullptr}}; },
         "Install it?", "Install (primary) | Cancel", true},
        {"remove", [] { return PendingDialog{dialog_kind::RemovePlugin{"p", "Remove it?", "b"}}; }, "Remove it?",
         "Remove (danger) | Remove it and its data | Cancel", false},
        {"link outside", [] { return PendingDialog{dialog_kind::OpenOutside{"zotero://x", false}}; },
         "Open this link in another app?", "Open (danger) | Cancel", false},
        {"program outside", [] { return PendingDialog{dialog_kind::OpenOutside{"/v/run.sh", true}}; },
         "Run this file?", "Open (danger) | Cancel", false},
        {"template", [] { return PendingDialog{dialog_kind::TemplateAsk{"Meeting", {}, 4, {}}}; },
         "Fill in “Meeting”", "Fill in (primary) | Cancel", true},
        {"unlock", [] { return unlock("/home/a/Secret.tvault", false); }, "Open “Secret.tvault”",
         "Open (primary) | Cancel", true},
        {"unlocking", [] { return PendingDialog{dialog_kind::Unlocking{"/home/a/Secret.tvault"}}; },
         "Opening “Secret.tvault”", "Cancel", false},
        {"new vault", [] { return new_vault(std::nullopt); }, "New vault “Secret.tvault”", "Make it (primary) | Cancel",
         true},
        {"change passphrase", [] { return PendingDialog{dialog_kind::ChangePassphrase{}}; }, "Change the passphrase",
         "Change it (primary) | Cancel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DialogSpec> spec = dialog_spec(c.make(), no_folder);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->title, c.title);
        EXPECT_EQ(buttons_of(*spec), c.buttons);
        EXPECT_EQ(spec->enter_answers, c.enter);
        // The last button is the cancel choice: never destructive.
        EXPECT_EQ(spec->buttons.back().style, Style::Plain);
    }
}

TEST(DialogSpec, ConnectDrawsItself) {
    EXPECT_FALSE(dialog_spec(PendingDialog{dialog_kind::Connect{}}, no_folder));
}

TEST(DialogSpec, SizesAreWrittenInBytesKilobytesOrMegabytes) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"}, {900, "900 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1536, "2 KB"}, {1048575, "1024 KB"},
        {1048576, "1.0 MB"}, {3145728, "3.0 MB"}, {1572864, "1.5 MB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(dialog_size_text(bytes), text) << bytes;

    const auto spec = dialog_spec(PendingDialog{dialog_kind::UnlinkedAttachments{{"/a", "/b"}, 3145728}}, no_folder);
    EXPECT_EQ(spec->title, "2 attachments aren't linked from anywhere");
    EXPECT_EQ(spec->body,
              "No note links to them and no board shows them: 3.0 MB in all. Moved to Recently deleted, they can be put "
              "back for 30 days.");
}

TEST(DialogSpec, TrashBodiesSayWhetherFoldersGoToo) {
    const std::filesystem::path root = testing_app::make_temp_dir("dialog-spec");
    std::filesystem::create_directories(root / "Projects");
    testing_app::write_file(root / "a.md", "a");
    testing_app::write_file(root / "b.png", "b");
    std::filesystem::create_directory_symlink(root / "Projects", root / "Link");

    const auto body = [](PendingDialog d) { return dialog_spec(d)->body; };
    EXPECT_EQ(body(dialog_kind::MoveToTrash{root / "Projects"}),
              "This folder and everything in it can be put back from Recently deleted for 30 days.");
    EXPECT_EQ(body(dialog_kind::MoveToTrash{root / "a.md"}), "This note can be put back from Recently deleted for 30 days.");
    EXPECT_EQ(body(dialog_kind::MoveToTrash{root / "b.png"}), "This file can be put back from Recently deleted for 30 days.");
    // A link to a folder is no folder; neither is a path that isn't there.
    EXPECT_EQ(body(dialog_kind::MoveToTrash{root / "Link"}), "This file can be put back from Recently deleted for 30 days.");
    EXPECT_EQ(body(dialog_kind::MoveToTrash{root / "gone"}), "This file can be put back from Recently deleted for 30 days.");

    EXPECT_EQ(body(dialog_kind::MoveManyToTrash{{root / "a.md", root / "b.png", root / "a.md", root / "Projects"}}),
              "They can be put back from Recently deleted for 30 days, what's in the folders with them.");
    EXPECT_EQ(body(dialog_kind::MoveManyToTrash{{root / "a.md", root / "Link"}}),
              "They can be put back from Recently deleted for 30 days.");
    std::filesystem::remove_all(root);
}

TEST(DialogSpec, ErrorLinesNotesAndRows) {
    EXPECT_FALSE(dialog_spec(unlock("/v.tvault", false), no_folder)->line);
    EXPECT_EQ(dialog_spec(unlock("/v.tvault", true), no_folder)->line, "That passphrase didn't open it.");
    EXPECT_EQ(dialog_spec(new_vault("Those two aren't the same."), no_folder)->line, "Those two aren't the same.");

    const auto outside = dialog_spec(PendingDialog{dialog_kind::OpenOutside{"zotero://select/1", false}}, no_folder);
    EXPECT_EQ(outside->note, "zotero://select/1");

    dialog_kind::PluginAsks asks{"p", "t", "b", "It asks to:", {}, "Signed by someone you trust."};
    asks.asks.push_back({IconKind::File, "Read your notes", {}, 1});
    asks.asks.push_back({IconKind::Link, "Reach the web", {"a.com", "localhost:3000"}, 0});
    const auto spec = dialog_spec(PendingDialog{std::move(asks)}, no_folder);
    EXPECT_EQ(spec->rows_heading, "It asks to:");
    EXPECT_EQ(spec->line, "Signed by someone you trust.");
    EXPECT_EQ(spec->note, "It can't do anything else. You can turn it off any time on its page in Settings, Plugins.");

    // Each ask's row, then one row per site it lists: the site, and where it reaches.
    std::vector<DialogItem> items;
    const DialogView view = dialog_view_of(*spec, items);
    ASSERT_EQ(view.items.size(), 4u);
    EXPECT_EQ(view.items[0].label, "Read your notes");
    EXPECT_EQ(view.items[0].tag_style, 1);
    EXPECT_EQ(view.items[1].label, "Reach the web");
    EXPECT_EQ(view.items[1].tag, "");
    EXPECT_EQ(view.items[2].label, "a.com");
    EXPECT_EQ(view.items[2].tag, "");
    EXPECT_EQ(view.items[2].tag_style, static_cast<std::uint8_t>(Tone::Plain));
    EXPECT_EQ(view.items[3].label, "localhost:3000");
    EXPECT_EQ(view.items[3].tag, "On this computer or your local network");
    EXPECT_EQ(view.items[3].tag_style, static_cast<std::uint8_t>(Tone::Danger));
    EXPECT_FALSE(view.enter_confirms);
    EXPECT_EQ(view.buttons.size(), 2u);
}

TEST(DialogSpec, AskSiteRowsReadEachEntrysSites) {
    using Entry = dialog_kind::PluginAsk;
    const std::vector<Entry> asks = {
        {IconKind::File, "Read your notes", {}, 1},
        {IconKind::Link, "Connect", {"*.example.com", "10.0.0.7", "example.org"}, 0},
        {IconKind::Link, "Also connect to these sites", {"*.printer.local"}, 1},
    };
    const std::vector<std::vector<SiteEntry>> rows = ask_site_rows(asks);
    const std::vector<std::vector<SiteEntry>> expected = {
        {},
        {{"*.example.com", "Any site under example.com, like www.example.com, but not example.com", false},
         {"10.0.0.7", "On this computer or your local network", true},
         {"example.org", std::nullopt, false}},
        {{"*.printer.local", "On this computer or your local network", true}},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(ask_site_rows({}).empty());
}

TEST(DialogSpec, CouldntSaveBodiesCarryEveryMessage) {
    const auto spec = dialog_spec(PendingDialog{dialog_kind::CouldntSaveBeforeQuit{{"“a.md”: full", "“b.md”: gone"}}});
    EXPECT_EQ(spec->body,
              "“a.md”: full\n“b.md”: gone\n\nYour changes are still here. Going ahead without saving loses them.");
}

}  // namespace
}  // namespace tavrik
