#pragma once
// Dialogs plugin scripts queue. They wait while the application's own dialog is open and are
// answered strictly oldest first.

#include <cstdint>
#include <string>

#include "core/value/value.h"

namespace tavrik {

struct PluginDialog {
    std::string plugin;  // the id of the plugin whose script opened it
    // The dialog as the script built it: title, message, icon, buttons, danger, lines, note,
    // value and placeholder; a wizard's "view" key begins with "wizard/" and it has "pages".
    PlainData dialog;
    std::uint64_t number = 0;  // chosen by the script; it closes the dialog and matches answers
    std::string text;          // a prompt's field, starting as the dialog's value
    double queued_at = 0.0;
    bool done = false;
    // The wizard card's drawing state: the page shown, its seconds, the clock seen last.
    std::uint64_t page = 0;
    double page_seconds = 0.0;
    double seen_at = 0.0;
    bool paused = false;
};

}  // namespace tavrik
