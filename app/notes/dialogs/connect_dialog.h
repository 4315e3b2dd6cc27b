#pragma once
// The "Connect to a server" dialog's three steps (where, who, which vault), drawn through the
// dialog host. The answers are answer_dialog's; the server calls, the ServerHost's.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/process/area_state/connect_form.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

class GuiContext;

// The sign-in modes offered: Password and Token when the server offers them, Setup always.
std::vector<SignInMode> sign_in_fields(const ConnectForm& form);
std::string_view sign_in_mode_label(SignInMode mode);
// "Only to read", "To read and comment", "Editor", "Admin" for the role's string.
std::string role_label(std::string_view role);
// The detail line of a vault row: the role, then the page count and the about text.
std::string vault_row_detail(const RemoteVaultInfo& vault);

struct ConnectStepView {
    std::string id;
    std::string title;
    std::string subtitle;
    std::vector<std::string> buttons;  // the main one first
    std::optional<std::string> note;
};
ConnectStepView connect_step_view(const ConnectForm& form);

// Draws the step; the pressed button as the answer: step 0 gives 0 Continue, 1 Cancel; step 1
// 0 the main button, 1 Back, 2 Cancel; step 2 0 Open, 2 Close; while busy Cancel gives 2.
std::optional<std::size_t> connect_dialog(const KitContext& kit, ConnectForm& form, double t);

// The first field of each step takes the focus on the step's first drawing: the address, the
// sign-in form's first field (the password once a name is typed). Answering the dialog forgets
// that, so a step drawn again after an answer (a failure, Back, a new opening) takes it again.
void forget_connect_focus(GuiContext& gui);

void server_address_field(const KitContext& kit, ConnectForm& form);
void sign_in_form(const KitContext& kit, ConnectForm& form);
void connect_vault_page(const KitContext& kit, ConnectForm& form);

}  // namespace tavrik
