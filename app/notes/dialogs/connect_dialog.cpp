#include "app/notes/dialogs/connect_dialog.h"

#include <algorithm>

#include "app/notes/dialogs/dialog_bodies.h"
#include "app/process/area_state/first_shown.h"
#include "remote/server_address.h"
#include "ui/kit/dialog/dialog_host.h"
#include "ui/kit/dialog/dialog_view.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr std::string_view kModeLabels[] = {"Password", "Token", "Setup code"};

void connect_gap(float height) { allocate_rect(available_width(), height); }

bool offers(const ConnectForm& form, remote::SignInKind kind) {
    return form.info && std::find(form.info->kinds.begin(), form.info->kinds.end(), kind) != form.info->kinds.end();
}

// The server's placeholder for the entry, else its label, else ours.
std::string hint_for(const std::optional<remote::Field>& field, std::string_view ours) {
    if (field && field->placeholder) return *field->placeholder;
    if (field && field->label) return *field->label;
    return std::string(ours);
}

const std::optional<remote::Field>& user_field(const ConnectForm& form) {
    static const std::optional<remote::Field> none;
    return form.info ? form.info->fields.user : none;
}

const std::optional<remote::Field>& password_field(const ConnectForm& form) {
    static const std::optional<remote::Field> none;
    return form.info ? form.info->fields.password : none;
}

Id address_id() { return make_id("connect-address"); }
Id form_id() { return make_id("connect-form"); }
// The fields of one way to sign in, or of an invite, share a focus marker.
Id form_page_id(std::string_view page) { return id_with(form_id(), page); }

// True on the first drawing of a page of fields since the dialog was last answered; the page's
// marker is stored then.
bool first_drawing(Id page) {
    if (!dialog_shown_before(page)) return false;
    mark_shown(gui(), page);
    return true;
}

void field(const KitContext& kit, Id id, std::string& text, std::string_view hint, bool secret, bool focus) {
    if (focus) gui().request_focus(id);
    text_input(TextInputParams{.kit = kit,
                               .id = id,
                               .buffer = text,
                               .placeholder = hint,
                               .height = 30.0f,
                               .secret = secret,
                               .show_hide = secret,
                               .select_on_focus = secret});
}

std::string host_of(const ConnectForm& form) {
    return remote::server_host(form.server.empty() ? remote::normalize_server(form.address) : form.server);
}

}  // namespace

std::vector<SignInMode> sign_in_fields(const ConnectForm& form) {
    std::vector<SignInMode> out;
    if (offers(form, remote::SignInKind::Password)) out.push_back(SignInMode::Password);
    if (offers(form, remote::SignInKind::Token)) out.push_back(SignInMode::Token);
    out.push_back(SignInMode::Setup);
    return out;
}

std::string_view sign_in_mode_label(SignInMode mode) { return kModeLabels[static_cast<std::size_t>(mode)]; }

std::string role_label(std::string_view role) {
    if (role == "reader") return "Only to read";
    if (role == "commenter") return "To read and comment";
    if (role == "editor") return "Editor";
    if (role == "admin") return "Admin";
    return std::string(role);
}

std::string vault_row_detail(const RemoteVaultInfo& vault) {
    std::string out = role_label(vault.role);
    if (vault.pages > 0) out += "  ·  " + std::to_string(vault.pages) + (vault.pages == 1 ? " page" : " pages");
    if (!vault.about.empty()) out += "  ·  " + vault.about;
    return out;
}

ConnectStepView connect_step_view(const ConnectForm& form) {
    const std::string host = host_of(form);
    ConnectStepView v;
    switch (form.step) {
        case ConnectStep::Where:
            v = {"connect-where", "Connect to a server", "Where your team keeps its notes.", {"Continue", "Cancel"}, {}};
            break;
        case ConnectStep::Who: {
            std::string main = form.invite ? "Join" : form.mode == SignInMode::Setup ? "Set it up" : "Sign in";
            v = {"connect-who" + host, (form.invite ? "Join " : "Sign in to ") + host,
                 form.info ? form.info->name : std::string(), {main, "Back", "Cancel"},
                 "Whoever runs " + host + " can read what's kept there."};
            break;
        }
        case ConnectStep::Vaults:
            v = {"", "Notes on " + host, "Pick one to open.", {}, {}};
            if (!form.vaults.empty()) v.buttons.push_back("Open");
            v.buttons.push_back("Close");
            break;
    }
    if (form.busy) v.buttons = {"Cancel"};
    return v;
}

void forget_connect_focus(GuiContext& gui) {
    forget_shown(gui, address_id());
    forget_shown(gui, form_page_id("invite"));
    for (std::string_view mode : kModeLabels) forget_shown(gui, form_page_id(mode));
}

void server_address_field(const KitContext& kit, ConnectForm& form) {
    field(kit, address_id(), form.address, "notes.example.org, or an invite link", false, first_drawing(address_id()));
}

void sign_in_form(const KitContext& kit, ConnectForm& form) {
    const Id id = form_id();
    if (form.invite) {
        field(kit, id_with(id, "name"), form.name, hint_for(user_field(form), "Your name, as others will see it"), false,
              first_drawing(form_page_id("invite")));
        if (offers(form, remote::SignInKind::Password)) {
            connect_gap(8.0f);
            field(kit, id_with(id, "password"), form.password,
                  hint_for(password_field(form), "A password, to sign in with later"), true, false);
        }
        return;
    }
    const std::vector<SignInMode> modes = sign_in_fields(form);
    if (modes.size() > 1) {
        std::vector<std::string> labels;
        for (SignInMode m : modes) labels.emplace_back(sign_in_mode_label(m));
        auto at = std::find(modes.begin(), modes.end(), form.mode);
        const std::size_t shown = at == modes.end() ? 0 : static_cast<std::size_t>(at - modes.begin());
        const ImRect row = allocate_rect(available_width(), 28.0f);
        if (std::optional<std::size_t> picked = segmented_choice(kit, row, id_with(id, "way"), labels, shown))
            form.mode = modes[*picked];
        connect_gap(10.0f);
    }
    const bool focus = first_drawing(form_page_id(sign_in_mode_label(form.mode)));
    switch (form.mode) {
        case SignInMode::Password: {
            // With the name typed already (the form drawn again after a failed sign-in), the
            // password takes the focus, its old text selected to be typed over.
            const bool named = !form.name.empty();
            field(kit, id_with(id, "name"), form.name, hint_for(user_field(form), "Name"), false, focus && !named);
            connect_gap(8.0f);
            field(kit, id_with(id, "password"), form.password, hint_for(password_field(form), "Password"), true,
                  focus && named);
            break;
        }
        case SignInMode::Token:
            field(kit, id_with(id, "token"), form.code, "The token you were given", true, focus);
            break;
        case SignInMode::Setup:
            field(kit, id_with(id, "code"), form.code, "Setup code, from the server's log", true, focus);
            connect_gap(8.0f);
            field(kit, id_with(id, "name"), form.name, hint_for(user_field(form), "Your name"), false, false);
            connect_gap(8.0f);
            field(kit, id_with(id, "password"), form.password, hint_for(password_field(form), "A password"), true,
                  false);
            break;
    }
}

void connect_vault_page(const KitContext& kit, ConnectForm& form) {
    if (form.vaults.empty()) {
        const std::string text = "You're signed in, but nothing's shared with you yet. Ask whoever runs " +
                                 host_of(form) + " to add you.";
        GalleyPtr g = face_text(kit, text, 13.0f, 420.0f, kit.theme.text_muted, available_width());
        const ImRect at = allocate_rect(available_width(), height_of(g) + 4.0f);
        draw_text(region_painter(), g, at.Min, kit.theme.text_muted);
        return;
    }
    for (std::size_t i = 0; i < form.vaults.size(); ++i) {
        if (i > 0) connect_gap(4.0f);
        const RemoteVaultInfo& vault = form.vaults[i];
        const Id row_id = id_with(make_id("connect-vault"), i);
        const ImRect r = allocate_rect(available_width(), 44.0f);
        const Response response = interact(r, row_id, Sense::clicks());
        if (response.clicked) form.selected = i;
        const std::string detail = vault_row_detail(vault);
        ListRow row{.kit = kit, .label = vault.name, .subline = detail, .selected = i == form.selected,
                    .highlight_style = 2};
        list_row(row, r, response, row_id, false);
    }
}

std::optional<std::size_t> connect_dialog(const KitContext& kit, ConnectForm& form, double t) {
    const ConnectStepView view = connect_step_view(form);
    std::vector<DialogButton> buttons;
    for (std::size_t i = 0; i < view.buttons.size(); ++i)
        buttons.push_back({view.buttons[i], i == 0 && !form.busy ? DialogButtonStyle::Primary : DialogButtonStyle::Plain});
    DialogView dialog;
    dialog.icon = builtin_icon("cloud").value_or(Icon{});
    dialog.title = view.title;
    dialog.message = view.subtitle;
    dialog.buttons = buttons;
    if (form.error) dialog.error = *form.error;
    if (view.note) dialog.footnote = *view.note;
    dialog.extra = [&kit, &form, t] {
        if (form.busy) {
            unlocking_body(kit, t);
            gui().request_repaint();
            return;
        }
        switch (form.step) {
            case ConnectStep::Where: server_address_field(kit, form); break;
            case ConnectStep::Who: sign_in_form(kit, form); break;
            case ConnectStep::Vaults: connect_vault_page(kit, form); break;
        }
    };
    const std::optional<std::size_t> pressed = dialog_host(kit, dialog);
    if (!pressed) return std::nullopt;
    if (form.busy) return 2;
    // Step 2's Close, and Close alone on an empty list, answer 2.
    if (form.step == ConnectStep::Vaults && (*pressed == 1 || form.vaults.empty())) return 2;
    return *pressed;
}

}  // namespace tavrik
