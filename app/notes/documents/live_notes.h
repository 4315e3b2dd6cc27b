#pragma once
// The open notes of a remote vault edited live: each frame their typing goes to the vault,
// others' edits come into the editor (the user's text and caret kept) and their carets are
// handed to the editor to draw.

#include <chrono>
#include <cstdint>
#include <vector>

#include "editor/model/note_editor.h"
#include "remote/live_pages.h"

namespace tavrik {

struct App;
class RemoteVaultOps;

// One remote caret as the editor draws it.
using CaretMark = RemoteCaret;

// One mark per placed caret, in order: the person's name, or "You · {device}" ("You,
// elsewhere" without a device name) for the user's own from another device; its colour read
// as hex, else `default_colour`; seen at `now` (UI seconds) less its age on the monotonic
// clock, which is 0 for a caret received after `clock_now`.
std::vector<CaretMark> caret_marks(const std::vector<remote::PlacedCaret>& carets, std::uint32_t default_colour,
                                   double now,
                                   std::chrono::steady_clock::time_point clock_now = std::chrono::steady_clock::now());

void sync_live_notes(App& app, RemoteVaultOps& remote, double now);

}  // namespace tavrik
