#pragma once
// The frame's check_disk stage: the vault workers' results taken in, in a fixed order, and the
// open vault watched for changes that others make.

namespace tavrik {

struct App;
class GuiContext;
class RemoteVaultOps;

// In order: the workers' results, an open remote vault followed and its open notes kept joined
// to their pages, then what changed outside the window.
void check_disk(App& app, GuiContext& gui, double now);

// Finished note writes, the vault scan, unlock and passphrase results, and the Connect
// dialog's answers from the server workers.
void take_worker_results(App& app, double now);

// An open remote vault's moves (the tabs go with the files its sync moved), notices and role,
// and its tree and notes again when the server's changes arrived.
void follow_remote_vault(App& app, RemoteVaultOps& remote, double now);

// Whether another writer has moved an encrypted vault's file on, state files that couldn't be
// written, repaints while workers run, link titles, a waiting template, notes changed on disk.
void take_outside_changes(App& app, GuiContext& gui, double now);

// An open remote vault's notes follow the role the server gives: only to read for a reader or
// a commenter, writable again for an editor.
void follow_remote_role(App& app, const RemoteVaultOps& remote);

// Every 2 s at most, once per vault: an encrypted vault's file written by something else since
// it was opened is noted, and what is saved afterwards goes beside it.
void note_vault_moved_on(App& app, double now);

// The state files the writer couldn't write: each failure is told once as a warning, and the
// kept writes are queued again every minute until none is left (a kept undo file is also
// written again by every save of its note or try at one, and the warning says so).
void take_state_write_failures_of(App& app, double now);

// Sends the link-title requests that are due to the built-in fetcher, then takes its answers:
// a title replaces the address where it was pasted, as one undoable edit.
void take_link_titles(App& app, double now);

}  // namespace tavrik
