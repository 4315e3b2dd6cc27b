#pragma once
// Carrying out the answer to the pending dialog. The dialog is taken out of the record first;
// an answer may set a dialog again (the same kind with an error, or another kind). Passphrases
// and typed secrets are wiped once used, and on every close. The answered dialog's first field
// takes the keyboard focus again the next time the dialog is drawn.

#include <cstddef>

#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;

// `answer` is the pressed button's index; Esc and the backdrop arrive as the last index.
// `frame` is needed only to quit; without one a quit answer does nothing.
void answer_dialog(App& app, std::size_t answer, WindowFrame* frame, double now);

inline constexpr const char* kNoPassphrase = "A vault with no passphrase would not be locked at all.";
inline constexpr const char* kNotTheSame = "Those two aren't the same.";

}  // namespace tavrik
