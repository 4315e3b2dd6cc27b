#include "app/notes/dialogs/answer_dialog.h"

#include <sodium.h>

#include <type_traits>
#include <utility>

#include "app/notes/dialogs/connect_dialog.h"
#include "app/notes/dialogs/dialog_bodies.h"
#include "app/process/area_state/dialog_hosts.h"
#include "app/process/area_state/first_shown.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/trash_ops.h"
#include "app/process/record/note_targets.h"
#include "app/notes/note_ops/attachments.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/notes/documents/save_all.h"
#include "app/notes/quit.h"
#include "app/process/record/app.h"
#include "app/desktop/shell.h"
#include "app/process/vault/switch_anyway.h"
#include "app/process/vault/switch_vault.h"
#include "shared/ascii_trim.h"
#include "shared/utf8.h"
#include "shared/quote.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

std::string vault_shown_name(const std::filesystem::path& path) {
    return lossy_utf8((path.has_filename() ? path.filename() : path).string());
}

void wipe(std::string& text) {
    if (text.capacity() > 0) sodium_memzero(text.data(), text.capacity());
    text.clear();
}

// The error of a passphrase pair, checked in this order; none when both pass.
const char* passphrase_error(const SecretText& passphrase, const SecretText& again) {
    if (passphrase.empty()) return kNoPassphrase;
    if (passphrase.view() != again.view()) return kNotTheSame;
    return nullptr;
}

// The answered dialog's first field takes the focus again the next time the dialog is drawn:
// set again by its answer (a wrong passphrase, a failed sign-in) or opened anew. Answered
// outside a frame, there is no focus to give.
void forget_field_focus(const PendingDialog& dialog) {
    GuiContext* gui = gui_if_any();
    if (!gui) return;
    if (const auto* d = std::get_if<dialog_kind::Unlock>(&dialog)) forget_shown(*gui, unlock_dialog_id(*d));
    else if (const auto* n = std::get_if<dialog_kind::NewEncryptedVault>(&dialog))
        forget_shown(*gui, new_vault_dialog_id(*n));
    else if (std::holds_alternative<dialog_kind::ChangePassphrase>(dialog))
        forget_shown(*gui, change_passphrase_dialog_id());
    else if (std::holds_alternative<dialog_kind::TemplateAsk>(dialog)) forget_shown(*gui, template_ask_dialog_id());
    else if (std::holds_alternative<dialog_kind::Connect>(dialog)) forget_connect_focus(*gui);
}

struct Answer {
    App& app;
    std::size_t answer;
    WindowFrame* frame;
    double now;

    void operator()(dialog_kind::CouldntSaveNote& d) {
        const std::optional<std::size_t> index = note_index_of_tab(app, d.tab);
        if (!index) return;
        if (answer == 0) close_note_tab(app, *index, now);
        else if (answer == 1) drop_note_tab(app, *index);
    }

    void operator()(dialog_kind::CouldntSaveBeforeQuit&) {
        if (answer == 0) {
            std::vector<SaveFailure> failures = save_all(app, now);
            if (!failures.empty()) {
                refuse_quit(app, failures);
                return;
            }
            quit();
        } else if (answer == 1) {
            quit();
        }
    }

    void operator()(dialog_kind::CouldntSaveBeforeSwitch& d) {
        if (answer == 0) {
            std::vector<SaveFailure> failures = save_all(app, now);
            if (!failures.empty()) {
                app.pending_dialog = dialog_kind::CouldntSaveBeforeSwitch{d.target, failure_texts(failures)};
                return;
            }
            switch_vault(app, d.target, now);
        } else if (answer == 1) {
            switch_vault_unsaved(app, d.target, now);
        }
    }

    void operator()(dialog_kind::MoveToTrash& d) {
        if (answer == 0) notice_moved_to_trash(app, d.path, now);
    }

    void operator()(dialog_kind::MoveManyToTrash& d) {
        if (answer != 0) return;
        trash_many(app, d.paths, now);
        app.sidebar_multi_selection.clear();
    }

    void operator()(dialog_kind::DeletePermanently& d) {
        if (answer != 0) return;
        std::size_t count = 0;
        for (const auto& path : d.paths) {
            if (delete_to_trash(app, path, true, now).kind != TrashOutcome::Kind::Failed) ++count;
        }
        app.sidebar_multi_selection.clear();
        if (count == 1) set_status(app, "Deleted permanently", now);
        else if (count > 1) set_status(app, "Deleted " + std::to_string(count) + " items permanently", now);
    }

    void operator()(dialog_kind::DeleteManyPermanently& d) {
        if (answer == 0) delete_permanently(app, d.names, now);
    }

    void operator()(dialog_kind::UnlinkedAttachments& d) {
        if (answer == 0) {
            trash_many(app, d.files, now);
        } else if (answer == 1) {
            pick_unused_attachments(app, std::move(d.files), now);
        }
    }

    // The plugin bridge answers these before the pending dialog reaches here (its caller
    // hands them over first); one that still arrives is dropped unanswered.
    void operator()(dialog_kind::PluginAsks&) {}
    void operator()(dialog_kind::InstallPlugin&) {}
    void operator()(dialog_kind::RemovePlugin&) {}

    void operator()(dialog_kind::OpenOutside& d) {
        if (answer != 0) return;
        Shell& shell = shell_of(app);
        Result<void> opened = d.program ? shell.open_file(std::filesystem::path(d.text), true)
                              : is_web_or_mail(d.text) ? shell.open_url(d.text)
                                                       : shell.open_other_link(d.text);
        if (!opened) set_status(app, "Couldn't open " + curly_quoted(d.text) + ": " + opened.error(), now);
    }

    void operator()(dialog_kind::TemplateAsk& d) {
        // The template run takes its answers from the pending dialog; any answer but "Fill in"
        // (Escape and the backdrop included) drops the insertion.
        app.pending_dialog = std::move(d);
        answer_template_ask(app, answer == 0, now);
    }

    void operator()(dialog_kind::Unlock& d) {
        if (answer != 0) return;
        app.keep_key_choice = d.keep;
        if (Result<void> started = app.dialog_hosts.vaults->unlock_vault(app, d.vault, d.passphrase.view()); !started)
            set_status(app, "Couldn't open " + curly_quoted(vault_shown_name(d.vault)) + ": " + started.error(), now);
    }

    void operator()(dialog_kind::Unlocking&) {
        if (answer == 0) app.dialog_hosts.vaults->stop_waiting(app);
    }

    void operator()(dialog_kind::NewEncryptedVault& d) {
        if (answer != 0) return;
        if (const char* error = passphrase_error(d.passphrase, d.again)) {
            dialog_kind::NewEncryptedVault again;
            again.vault = d.vault;
            again.keep = d.keep;
            again.error = error;
            app.pending_dialog = std::move(again);
            return;
        }
        app.keep_key_choice = d.keep;
        if (Result<void> started = app.dialog_hosts.vaults->create_encrypted_vault(app, d.vault, d.passphrase.view());
            !started)
            set_status(app, "Couldn't make " + curly_quoted(vault_shown_name(d.vault)) + ": " + started.error(), now);
    }

    void operator()(dialog_kind::ChangePassphrase& d) {
        if (answer != 0) return;
        if (const char* error = passphrase_error(d.passphrase, d.again)) {
            dialog_kind::ChangePassphrase again;
            again.error = error;
            app.pending_dialog = std::move(again);
            return;
        }
        if (Result<void> started = app.dialog_hosts.vaults->change_passphrase(app, d.passphrase.view(), now); !started)
            set_status(app, "Couldn't change the passphrase: " + started.error(), now);
    }

    // Copied in by the next frame's file intake, as files queued for adding.
    void operator()(dialog_kind::AddPastedFiles& d) {
        if (answer != 0) return;
        for (std::filesystem::path& file : d.files) app.attach_queue.push_back(std::move(file));
    }

    void operator()(dialog_kind::Connect& d) {
        if (!d.form) return;
        ConnectForm& form = *d.form;
        ServerHost& remote = *app.dialog_hosts.remote;
        if (answer >= 2 || form.busy || (answer == 1 && form.step == ConnectStep::Where)) {
            remote.drop_connect_worker(app);
            return;
        }
        form.error.reset();
        switch (form.step) {
        case ConnectStep::Where: connect_where(form, remote); break;
        case ConnectStep::Who:
            if (answer == 1) form.step = ConnectStep::Where;
            else connect_who(form, remote);
            break;
        case ConnectStep::Vaults:
            if (form.selected < form.vaults.size()) {
                remote.keep_remote_vault(app, form.server, form.vaults[form.selected]);
                return;
            }
            break;
        }
        app.pending_dialog = std::move(d);
    }

    void connect_where(ConnectForm& form, ServerHost& remote) {
        const std::string address(trim_ascii_space(form.address));
        if (address.empty()) {
            form.error = "Type the server's address, or paste an invite link.";
            return;
        }
        form.invite = remote.invite_code(address);
        form.busy = true;
        if (Result<void> started = remote.fetch_server_info(app, address); !started) {
            form.busy = false;
            form.error = started.error();
        }
    }

    void connect_who(ConnectForm& form, ServerHost& remote) {
        const std::string name(trim_ascii_space(form.name));
        std::string password = form.password;
        std::string code(trim_ascii_space(form.code));
        const std::optional<std::string> error = account_error(form, remote, name, password, code);
        if (error) {
            form.error = *error;
        } else {
            form.busy = true;
            const std::string device = remote.device_name();
            Result<void> started = form.invite ? remote.redeem_invite(app, form, name, password, device)
                                               : remote.sign_in(app, form, name, password, code, device);
            if (!started) {
                form.busy = false;
                form.error = started.error();
            }
        }
        wipe(password);
        wipe(code);
    }

    static std::optional<std::string> account_error(const ConnectForm& form, ServerHost& remote,
                                                    const std::string& name, const std::string& password,
                                                    const std::string& code) {
        if (form.invite) {
            if (name.empty()) return "Pick a name to go by.";
            return remote.check_sign_in_texts(form, name, password, true);
        }
        switch (form.mode) {
        case SignInMode::Setup:
            if (code.empty() || name.empty() || password.empty())
                return "The setup code, a name and a password, all three.";
            return remote.check_sign_in_texts(form, name, password, true);
        case SignInMode::Token:
            if (code.empty()) return "Paste the token you were given.";
            return std::nullopt;
        case SignInMode::Password:
            if (name.empty() || password.empty()) return "Your name and password, both.";
            return remote.check_sign_in_texts(form, name, password, false);
        }
        return std::nullopt;
    }

    void quit() {
        if (frame) quit_now(app, *frame);
    }
};

}  // namespace

void answer_dialog(App& app, std::size_t answer, WindowFrame* frame, double now) {
    if (!app.pending_dialog) return;
    PendingDialog dialog = std::move(*app.pending_dialog);
    app.pending_dialog.reset();
    forget_field_focus(dialog);
    std::visit(Answer{app, answer, frame, now}, dialog);
    // Whatever was typed into the answered dialog goes now; SecretText and the connect form
    // wipe themselves as `dialog` goes out of scope.
}

}  // namespace tavrik
