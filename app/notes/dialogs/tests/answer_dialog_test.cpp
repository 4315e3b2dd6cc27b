#include "app/notes/dialogs/answer_dialog.h"

#include <gtest/gtest.h>

#include "app/notes/dialogs/connect_dialog.h"
#include "app/notes/dialogs/dialog_bodies.h"
#include "app/process/area_state/dialog_hosts.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/desktop/shell.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

using testing_app::read_file;
using testing_app::write_file;

// Records what the answers hand to the subsystems behind the dialogs.
struct Calls {
    std::vector<std::string> log;
    std::string passphrase_seen;
};

class FakeVaults final : public VaultWorkers {
public:
    explicit FakeVaults(Calls& calls) : calls_(calls) {}
    Result<void> unlock_vault(App& app, const std::filesystem::path& vault, std::string_view passphrase) override {
        calls_.log.push_back("unlock " + vault.string());
        calls_.passphrase_seen = std::string(passphrase);
        app.pending_dialog = dialog_kind::Unlocking{vault};
        return {};
    }
    Result<void> create_encrypted_vault(App&, const std::filesystem::path& location, std::string_view passphrase) override {
        calls_.log.push_back("create " + location.string());
        calls_.passphrase_seen = std::string(passphrase);
        return {};
    }
    Result<void> change_passphrase(App&, std::string_view passphrase, double) override {
        calls_.log.push_back("rekey");
        calls_.passphrase_seen = std::string(passphrase);
        return {};
    }
    void stop_waiting(App&) override { calls_.log.push_back("stop waiting"); }

private:
    Calls& calls_;
};

class FakeRemote final : public ServerHost {
public:
    explicit FakeRemote(Calls& calls) : calls_(calls) {}
    std::optional<std::string> invite_code(std::string_view text) override {
        if (text.starts_with("https://s.example/invite/")) return std::string(text.substr(25));
        return std::nullopt;
    }
    Result<void> fetch_server_info(App&, const std::string& address) override {
        calls_.log.push_back("info " + address);
        return {};
    }
    std::optional<std::string> check_sign_in_texts(const ConnectForm&, std::string_view name, std::string_view,
                                                    bool new_account) override {
        calls_.log.push_back(std::string("rules ") + (new_account ? "new " : "") + std::string(name));
        if (name == "x") return "Name: too short";
        return std::nullopt;
    }
    Result<void> sign_in(App&, const ConnectForm&, const std::string& name, const std::string& password,
                         const std::string& code, const std::string&) override {
        calls_.log.push_back("sign in [" + name + "] [" + password + "] [" + code + "]");
        return {};
    }
    Result<void> redeem_invite(App&, const ConnectForm& form, const std::string& name, const std::string& password,
                               const std::string&) override {
        calls_.log.push_back("redeem " + form.invite.value_or("") + " [" + name + "] [" + password + "]");
        return {};
    }
    void keep_remote_vault(App&, const std::string& server, const RemoteVaultInfo& vault) override {
        calls_.log.push_back("keep " + server + " " + vault.id);
    }
    void drop_connect_worker(App&) override { calls_.log.push_back("drop worker"); }
    std::string device_name() override { return "tavrik on test"; }
    void sign_out_of_open_vault(App&, double) override { calls_.log.push_back("sign out"); }

private:
    Calls& calls_;
};

struct Fixture : testing_app::TempVault {
    Calls calls;
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    WindowFrame frame;

    Fixture() : TempVault("tavrik-answers") {
        app.dialog_hosts.vaults = std::make_shared<FakeVaults>(calls);
        app.dialog_hosts.remote = std::make_shared<FakeRemote>(calls);
        app.shell = shell;
    }
    void answer(PendingDialog dialog, std::size_t index) {
        app.pending_dialog = std::move(dialog);
        answer_dialog(app, index, &frame, 1.0);
    }
    std::string status() const { return app.status.text.value_or(""); }
    // The text of the next notice posted, or "" when none was.
    std::string notice() {
        auto message = app.notices.queue.try_recv();
        if (!message.has_value()) return "";
        return std::get<notice_message::Post>(*message.value).notice.text;
    }
    bool quit() const { return frame.requested(WindowRequest::Kind::Close); }
    template <class Kind>
    Kind* pending() {
        return app.pending_dialog ? std::get_if<Kind>(&*app.pending_dialog) : nullptr;
    }
};

TEST(AnswerDialog, TheLastButtonLeavesEverythingAsItWas) {
    Fixture f;
    const auto note = f.note("a.md", "a");
    std::vector<std::pair<std::string, PendingDialog>> dialogs;
    dialogs.emplace_back("save note", dialog_kind::CouldntSaveNote{"x", 1});
    dialogs.emplace_back("quit", dialog_kind::CouldntSaveBeforeQuit{{"x"}});
    dialogs.emplace_back("switch", dialog_kind::CouldntSaveBeforeSwitch{f.root, {"x"}});
    dialogs.emplace_back("trash", dialog_kind::MoveToTrash{note});
    dialogs.emplace_back("trash many", dialog_kind::MoveManyToTrash{{note}});
    dialogs.emplace_back("delete", dialog_kind::DeletePermanently{{note}});
    dialogs.emplace_back("attachments", dialog_kind::UnlinkedAttachments{{note}, 1});
    dialogs.emplace_back("asks", dialog_kind::PluginAsks{"p", "", "", "", {}, {}});
    dialogs.emplace_back("remove", dialog_kind::RemovePlugin{"p", "", ""});
    dialogs.emplace_back("outside", dialog_kind::OpenOutside{"zotero://a", false});
    dialogs.emplace_back("unlock", dialog_kind::Unlock{"/v.tvault"});
    dialogs.emplace_back("new vault", dialog_kind::NewEncryptedVault{"/v.tvault"});
    dialogs.emplace_back("rekey", dialog_kind::ChangePassphrase{});
    const std::size_t last[] = {2, 2, 2, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1};
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        SCOPED_TRACE(dialogs[i].first);
        f.answer(std::move(dialogs[i].second), last[i]);
        EXPECT_FALSE(f.app.pending_dialog);
    }
    EXPECT_TRUE(f.calls.log.empty());
    EXPECT_TRUE(f.shell->calls().empty());
    EXPECT_TRUE(std::filesystem::exists(note));
    EXPECT_FALSE(f.quit());
    EXPECT_EQ(f.status(), "");
}

TEST(AnswerDialog, AnswersWithNothingPendingDoNothing) {
    Fixture f;
    answer_dialog(f.app, 0, &f.frame, 0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_TRUE(f.calls.log.empty());
}

TEST(AnswerDialog, CouldntSaveNoteRetriesOrClosesTheTabItNames) {
    Fixture f;
    const auto a = f.note("a.md", "a");
    open_document(f.app, a, true, {}, 0);
    const TabId tab = f.app.notes[0].tab_id;

    f.answer(dialog_kind::CouldntSaveNote{"x", tab + 100}, 1);  // a tab that's gone: nothing
    EXPECT_EQ(f.app.notes.size(), 1u);

    f.app.notes[0].editor.doc.insert_text("more ");
    f.app.notes[0].preview = false;
    f.answer(dialog_kind::CouldntSaveNote{"x", tab}, 1);  // close anyway: not saved
    EXPECT_TRUE(f.app.notes.empty());
    EXPECT_EQ(read_file(a), "a");

    open_document(f.app, a, true, {}, 0);
    f.app.notes[0].editor.doc.insert_text("more ");
    f.app.notes[0].preview = false;
    f.answer(dialog_kind::CouldntSaveNote{"x", f.app.notes[0].tab_id}, 0);  // try again: saved and closed
    EXPECT_TRUE(f.app.notes.empty());
    EXPECT_EQ(read_file(a), "more a");
}

TEST(AnswerDialog, QuitRetryListsOnlyWhatStillFails) {
    Fixture f;
    const auto good = f.note("good.md", "g");
    const auto bad = f.note("gone/bad.md", "b");
    open_document(f.app, good, true, {}, 0);
    open_document(f.app, bad, true, {}, 0);
    for (auto& n : f.app.notes) {
        n.editor.doc.insert_text("x");
        n.preview = false;
    }
    std::filesystem::remove_all(f.root / "gone");
    write_file(f.root / "gone", "a file where the folder was");

    f.answer(dialog_kind::CouldntSaveBeforeQuit{{"old", "older"}}, 0);
    auto* again = f.pending<dialog_kind::CouldntSaveBeforeQuit>();
    ASSERT_TRUE(again);
    ASSERT_EQ(again->errors.size(), 1u);
    EXPECT_TRUE(again->errors[0].starts_with("“bad.md”: ")) << again->errors[0];
    EXPECT_FALSE(f.quit());
    EXPECT_EQ(read_file(good), "xg");

    f.answer(dialog_kind::CouldntSaveBeforeQuit{{"x"}}, 1);  // quit anyway
    EXPECT_TRUE(f.quit());
}

TEST(AnswerDialog, QuitRetryQuitsAtOnceWhenAllIsSaved) {
    Fixture f;
    f.answer(dialog_kind::CouldntSaveBeforeQuit{{"x"}}, 0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_TRUE(f.quit());
}

TEST(AnswerDialog, TrashAndDeleteReportTheirCounts) {
    Fixture f;
    const auto a = f.note("a.md", "a");
    const auto b = f.note("b.md", "b");
    const auto c = f.note("c.md", "c");
    f.app.sidebar_multi_selection = {a, b};

    f.answer(dialog_kind::MoveToTrash{a}, 0);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(f.notice(), "Moved “a.md” to Recently deleted");

    f.answer(dialog_kind::DeletePermanently{{b, c}}, 0);
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_FALSE(std::filesystem::exists(c));
    EXPECT_EQ(f.status(), "Deleted 2 items permanently");
    EXPECT_TRUE(f.app.sidebar_multi_selection.empty());

    const auto d = f.note("d.md", "d");
    f.answer(dialog_kind::DeletePermanently{{d}}, 0);
    EXPECT_EQ(f.status(), "Deleted permanently");

    const auto e = f.note("e.md", "e");
    const auto g = f.note("g.md", "g");
    f.app.sidebar_multi_selection = {e};
    f.answer(dialog_kind::MoveManyToTrash{{e, g}}, 0);
    EXPECT_FALSE(std::filesystem::exists(e));
    EXPECT_FALSE(std::filesystem::exists(g));
    EXPECT_EQ(f.notice(), "Moved 2 items to Recently deleted");
    EXPECT_TRUE(f.app.sidebar_multi_selection.empty());
}

TEST(AnswerDialog, ShowThemOpensThePickerOverTheUnusedAttachments) {
    Fixture f;
    std::filesystem::create_directories(f.root / "pictures");
    const auto a = f.note("pictures/a.png", "a");
    const auto b = f.note("b.pdf", "b");
    f.answer(dialog_kind::UnlinkedAttachments{{a, b}, 2}, 1);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(f.app.unused_attachments, (std::vector<std::filesystem::path>{a, b}));
    ASSERT_TRUE(f.app.palette && f.app.palette->picker);
    const PalettePicker& picker = *f.app.palette->picker;
    EXPECT_EQ(picker.id, "unused");
    ASSERT_EQ(picker.items.size(), 2u);
    EXPECT_EQ(picker.items[0].title, "a.png");
    EXPECT_EQ(picker.items[0].subtitle, "pictures");
    EXPECT_EQ(picker.items[1].key, "1");
}

TEST(AnswerDialog, DeletingReadOnlyNotesIsRefusedWithoutACount) {
    Fixture f;
    const auto a = f.note("a.md", "a");
    open_document(f.app, a, true, OpenOptions{std::nullopt, true}, 0);
    f.app.status.text.reset();
    f.answer(dialog_kind::DeletePermanently{{a}}, 0);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_EQ(f.status(), "This is only to read");
}

TEST(AnswerDialog, OpenOutsideHandsTheTargetToTheRightOpener) {
    Fixture f;
    f.answer(dialog_kind::OpenOutside{"zotero://select/1", false}, 0);
    f.answer(dialog_kind::OpenOutside{"https://example.com", false}, 0);
    f.answer(dialog_kind::OpenOutside{"/v/run.sh", true}, 0);
    EXPECT_EQ(f.shell->calls(), (std::vector<RecordingShell::Call>{{"link", "zotero://select/1", false},
                                                                  {"url", "https://example.com", false},
                                                                  {"file", "/v/run.sh", true}}));
    f.shell->fail = "no handler";
    f.answer(dialog_kind::OpenOutside{"zotero://x", false}, 0);
    EXPECT_EQ(f.status(), "Couldn't open “zotero://x”: no handler");
}

TEST(AnswerDialog, TemplateQuestionsAnswerOrCancelTheirJob) {
    Fixture f;
    for (std::uint64_t serial : {7u, 9u}) {
        TemplateJob job;
        job.serial = serial;
        job.deadline = 1e9;
        job.target = template_target::OpenTab{12345};  // no such tab: the insertion goes nowhere
        f.app.template_jobs.push_back(std::move(job));
    }
    // Cancel drops its job and leaves the other waiting.
    f.answer(dialog_kind::TemplateAsk{"Meeting", {}, 9, {"x"}}, 1);
    ASSERT_EQ(f.app.template_jobs.size(), 1u);
    EXPECT_EQ(f.app.template_jobs[0].serial, 7u);
    EXPECT_FALSE(f.app.pending_dialog);
    // Filling in hands the answers over and the job is carried out.
    f.answer(dialog_kind::TemplateAsk{"Meeting", {}, 7, {"Monday", "Ann"}}, 0);
    EXPECT_TRUE(f.app.template_jobs.empty());
    EXPECT_FALSE(f.app.pending_dialog);
}

TEST(AnswerDialog, UnlockHandsOverThePassphraseAndKeepChoice) {
    Fixture f;
    dialog_kind::Unlock d{"/home/a/Secret.tvault"};
    d.passphrase.edit() = "correct horse";
    d.keep = true;
    f.answer(std::move(d), 0);
    EXPECT_EQ(f.calls.passphrase_seen, "correct horse");
    EXPECT_TRUE(f.app.keep_key_choice);
    EXPECT_TRUE(f.pending<dialog_kind::Unlocking>());

    f.answer(dialog_kind::Unlocking{"/home/a/Secret.tvault"}, 0);
    EXPECT_EQ(f.calls.log.back(), "stop waiting");
    EXPECT_FALSE(f.app.pending_dialog);
}

TEST(AnswerDialog, PassphrasesAreCheckedInOrderAndEmptiedOnError) {
    struct Case {
        const char* passphrase;
        const char* again;
        const char* error;  // none: the worker starts
    };
    const Case cases[] = {
        {"", "", kNoPassphrase},
        {"", "different", kNoPassphrase},
        {"abc", "abd", kNotTheSame},
        {"abc", "abc ", kNotTheSame},
        {"abc", "abc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.passphrase) + "/" + c.again);
        Fixture f;
        dialog_kind::NewEncryptedVault d{"/home/a/New.tvault"};
        d.passphrase.edit() = c.passphrase;
        d.again.edit() = c.again;
        d.keep = true;
        f.answer(std::move(d), 0);
        if (c.error) {
            auto* back = f.pending<dialog_kind::NewEncryptedVault>();
            ASSERT_TRUE(back);
            EXPECT_EQ(back->error, c.error);
            EXPECT_TRUE(back->passphrase.empty());
            EXPECT_TRUE(back->again.empty());
            EXPECT_EQ(back->vault, "/home/a/New.tvault");
            EXPECT_TRUE(back->keep);
            EXPECT_TRUE(f.calls.log.empty());
        } else {
            EXPECT_FALSE(f.app.pending_dialog);
            EXPECT_EQ(f.calls.log, std::vector<std::string>{"create /home/a/New.tvault"});
            EXPECT_EQ(f.calls.passphrase_seen, c.passphrase);
            EXPECT_TRUE(f.app.keep_key_choice);
        }

        Fixture g;
        dialog_kind::ChangePassphrase r;
        r.passphrase.edit() = c.passphrase;
        r.again.edit() = c.again;
        g.answer(std::move(r), 0);
        if (c.error) {
            auto* back = g.pending<dialog_kind::ChangePassphrase>();
            ASSERT_TRUE(back);
            EXPECT_EQ(back->error, c.error);
            EXPECT_TRUE(back->passphrase.empty());
        } else {
            EXPECT_EQ(g.calls.log, std::vector<std::string>{"rekey"});
        }
    }
}

TEST(AnswerDialog, EncryptedVaultsOutsideThisBuildSaySo) {
    App app;
    dialog_kind::Unlock d{"/home/a/Secret.tvault"};
    d.passphrase.edit() = "p";
    app.pending_dialog = std::move(d);
    answer_dialog(app, 0, nullptr, 0);
    EXPECT_FALSE(app.pending_dialog);
    EXPECT_EQ(app.status.text, "Couldn't open “Secret.tvault”: Encrypted vaults aren't in this build");
}

PendingDialog connect(std::function<void(ConnectForm&)> fill) {
    dialog_kind::Connect c;
    fill(*c.form);
    return c;
}

TEST(AnswerDialog, ConnectStepsCheckWhatWasTyped) {
    struct Case {
        const char* name;
        std::function<void(ConnectForm&)> fill;
        std::size_t answer;
        std::optional<std::string> error;
        std::vector<std::string> calls;
        ConnectStep step;
        bool busy;
    };
    const auto who = [](std::function<void(ConnectForm&)> more) {
        return [more](ConnectForm& f) {
            f.step = ConnectStep::Who;
            f.server = "https://s.example";
            more(f);
        };
    };
    const std::vector<Case> cases = {
        {"blank address", [](ConnectForm& f) { f.address = "   "; }, 0,
         "Type the server's address, or paste an invite link.", {}, ConnectStep::Where, false},
        {"address", [](ConnectForm& f) { f.address = "  s.example  "; }, 0, std::nullopt, {"info s.example"},
         ConnectStep::Where, true},
        {"sign-in needs both", who([](ConnectForm& f) { f.name = "ann"; }), 0, "Your name and password, both.", {},
         ConnectStep::Who, false},
        {"password kept as typed", who([](ConnectForm& f) {
             f.name = " ann ";
             f.password = "  ";
         }),
         0, std::nullopt, {"rules ann", "sign in [ann] [  ] []"}, ConnectStep::Who, true},
        {"server rule", who([](ConnectForm& f) {
             f.name = "x";
             f.password = "p";
         }),
         0, "Name: too short", {"rules x"}, ConnectStep::Who, false},
        {"invite needs a name", who([](ConnectForm& f) {
             f.invite = "abc";
             f.name = "  ";
         }),
         0, "Pick a name to go by.", {}, ConnectStep::Who, false},
        {"invite", who([](ConnectForm& f) {
             f.invite = "abc";
             f.name = "ann";
         }),
         0, std::nullopt, {"rules new ann", "redeem abc [ann] []"}, ConnectStep::Who, true},
        {"token ignores name and password", who([](ConnectForm& f) {
             f.mode = SignInMode::Token;
             f.code = " t0k ";
         }),
         0, std::nullopt, {"sign in [] [] [t0k]"}, ConnectStep::Who, true},
        {"token missing", who([](ConnectForm& f) { f.mode = SignInMode::Token; }), 0,
         "Paste the token you were given.", {}, ConnectStep::Who, false},
        {"setup needs all three", who([](ConnectForm& f) {
             f.mode = SignInMode::Setup;
             f.name = "ann";
             f.password = "p";
         }),
         0, "The setup code, a name and a password, all three.", {}, ConnectStep::Who, false},
        {"back keeps what was typed", who([](ConnectForm& f) {
             f.name = "ann";
             f.error = "old error";
         }),
         1, std::nullopt, {}, ConnectStep::Where, false},
        {"no vault selected", [](ConnectForm& f) { f.step = ConnectStep::Vaults; }, 0, std::nullopt, {},
         ConnectStep::Vaults, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.answer(connect(c.fill), c.answer);
        auto* back = f.pending<dialog_kind::Connect>();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->form->error, c.error);
        EXPECT_EQ(f.calls.log, c.calls);
        EXPECT_EQ(back->form->step, c.step);
        EXPECT_EQ(back->form->busy, c.busy);
    }
}

TEST(AnswerDialog, ConnectClosesOnCancelOrWhileBusyAndKeepsThePickedVault) {
    Fixture f;
    f.answer(connect([](ConnectForm& form) { form.busy = true; }), 0);
    EXPECT_FALSE(f.app.pending_dialog);
    f.answer(connect([](ConnectForm&) {}), 1);  // "Cancel" on the first step
    f.answer(connect([](ConnectForm& form) { form.step = ConnectStep::Who; }), 2);
    EXPECT_FALSE(f.app.pending_dialog);
    f.answer(connect([](ConnectForm& form) {
                 form.step = ConnectStep::Vaults;
                 form.server = "https://s.example";
                 form.vaults = {{"v1", "One"}, {"v2", "Two"}};
                 form.selected = 1;
             }),
             0);
    EXPECT_FALSE(f.app.pending_dialog);
    EXPECT_EQ(f.calls.log,
              (std::vector<std::string>{"drop worker", "drop worker", "drop worker", "keep https://s.example v2"}));

    f.calls.log.clear();
    f.answer(connect([](ConnectForm& form) { form.address = "https://s.example/invite/q1"; }), 0);
    EXPECT_EQ(f.pending<dialog_kind::Connect>()->form->invite, "q1");
}

// The pending dialog drawn in harness frames as the overlay stage draws it and answered in the
// frame its button is pressed; the GUI keeps the keyboard focus from frame to frame.
struct DrawnDialog : Fixture {
    Harness h{{.screen_size = {900, 700}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};

    // `press` answers the dialog at the end of the frame, as its button would.
    void draw(std::optional<std::size_t> press = std::nullopt) {
        h.frame([&] {
            if (auto* unlock = pending<dialog_kind::Unlock>()) {
                unlock_body(kit, *unlock);
            } else if (pending<dialog_kind::Unlocking>()) {
                unlocking_body(kit, h.time());
            } else if (auto* connect = pending<dialog_kind::Connect>()) {
                if (std::optional<std::size_t> pressed = connect_dialog(kit, *connect->form, h.time())) press = pressed;
            }
            if (press) answer_dialog(app, *press, &frame, 1.0);
        });
    }
    // A requested focus arrives in the frame after the request.
    void draw_twice() {
        draw();
        draw();
    }
    bool focused(Id id) { return h.gui().has_focus(id); }
};

TEST(AnswerDialog, TheUnlockFieldHasTheKeysAgainWhenTheDialogComesBack) {
    struct Case {
        const char* name;
        std::size_t press;
        bool wrong;
    };
    const Case cases[] = {{"after a wrong passphrase", 0, true}, {"cancelled and opened again", 1, false}};
    const std::filesystem::path vault = "/home/a/Secret.tvault";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnDialog f;
        f.app.pending_dialog = dialog_kind::Unlock{vault};
        const Id field = unlock_dialog_id(*f.pending<dialog_kind::Unlock>());
        f.draw_twice();
        ASSERT_TRUE(f.focused(field));
        f.h.type("wrong pass");
        f.draw(c.press);
        f.draw();  // the progress bar, or no dialog
        // The worker's answer to the wrong passphrase, or the command run again.
        f.app.pending_dialog = dialog_kind::Unlock{vault, SecretText{}, c.wrong, false};
        f.draw_twice();
        EXPECT_TRUE(f.focused(field));
        f.h.type("pw one");
        f.draw();
        EXPECT_EQ(f.pending<dialog_kind::Unlock>()->passphrase.view(), "pw one");
    }
}

TEST(AnswerDialog, AFailedSignInHandsTheKeysToThePasswordWithItsTextSelected) {
    DrawnDialog f;
    f.app.pending_dialog = connect([](ConnectForm& form) {
        form.server = "https://s.example";
        form.info = ServerInfo{"S", "", {remote::SignInKind::Password}, {}};
        form.step = ConnectStep::Who;
    });
    ConnectForm& form = *f.pending<dialog_kind::Connect>()->form;
    const Id name = id_with(make_id("connect-form"), "name");
    const Id password = id_with(make_id("connect-form"), "password");
    f.draw_twice();
    ASSERT_TRUE(f.focused(name));
    f.h.type("ann");
    f.draw();
    f.h.key(Key::Tab);
    f.draw_twice();
    ASSERT_TRUE(f.focused(password));
    f.h.type("WrongPassword1");
    f.draw();
    f.h.key(Key::Enter);
    f.draw();
    f.draw();
    ASSERT_TRUE(form.busy);
    f.draw();
    // The server's answer.
    form.busy = false;
    form.error = "That name and password don't match.";
    f.draw_twice();
    EXPECT_TRUE(f.focused(password));
    f.h.type("secret");
    f.draw();
    EXPECT_EQ(form.password, "secret");
    f.h.key(Key::Enter);
    f.draw();
    f.draw();
    EXPECT_EQ(f.calls.log, (std::vector<std::string>{"rules ann", "sign in [ann] [WrongPassword1] []", "rules ann",
                                                     "sign in [ann] [secret] []"}));

    // Cancelled and opened again, the dialog's first field has the keys as the first time.
    f.h.key(Key::Escape);
    f.draw();
    f.draw();
    ASSERT_FALSE(f.app.pending_dialog);
    f.app.pending_dialog = connect([](ConnectForm&) {});
    f.draw_twice();
    EXPECT_TRUE(f.focused(make_id("connect-address")));
}

}  // namespace
}  // namespace tavrik
