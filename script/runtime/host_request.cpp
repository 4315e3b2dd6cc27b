#include "script/runtime/host_request.h"

#include <array>

namespace tavrik::script {

namespace {

using P = Permission;
constexpr std::array<Permission, 40> kAskPermissions{
    P::NotesRead,  P::NotesRead,  P::NotesRead,  P::NotesRead,  P::NotesRead,  P::NotesRead,  P::NotesWrite,
    P::NotesWrite, P::NotesWrite, P::NotesWrite, P::NotesRead,  P::NotesRead,  P::NotesRead,  P::NotesRead,
    P::Ui,         P::Ui,         P::Ui,         P::FilesPick,  P::FilesSave,  P::Editor,     P::Editor,
    P::Editor,     P::Editor,     P::Editor,     P::Editor,     P::Editor,     P::ClipboardRead, P::NotesRead,
    P::NotesRead,  P::Ui,         P::NotesRead,  P::NotesWrite, P::NotesWrite, P::NotesRead,  P::NotesRead,
    P::NotesRead,  P::NotesRead,  P::NotesWrite, P::NotesWrite, P::Ui,
};

}  // namespace

Permission ask_permission(const AppAsk& question) { return kAskPermissions[question.index()]; }

std::chrono::seconds ask_timeout(const AppAsk& question) {
    if (std::holds_alternative<ask::PickFiles>(question) || std::holds_alternative<ask::SaveFile>(question))
        return std::chrono::seconds(1800);
    return std::chrono::seconds(5);
}

}  // namespace tavrik::script
