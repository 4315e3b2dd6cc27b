#pragma once
// The open notes of a remote vault edited live: each frame their typing goes to the vault,
// others' edits come into the editor (the user's text and caret kept) and their carets are
// handed to the editor to draw.

namespace tavrik {

struct App;
class RemoteVaultOps;

void sync_live_notes(App& app, RemoteVaultOps& remote, double now);

}  // namespace tavrik
