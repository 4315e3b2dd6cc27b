#pragma once
// The picture store in the running program: its repaints go through the window's waker, and
// each frame's "workers" stage hands it the settings and takes its decoded results in.

#include <functional>
#include <memory>

namespace tavrik {

struct App;
class RepaintWaker;

// Boards and drawings shown as pictures: their SVG writers into the store's preview slots, once
// per process (later calls keep the first).
void install_file_previews();

// A repaint request safe from the decode workers.
std::function<void(double)> picture_repaints(std::shared_ptr<RepaintWaker> waker);

// `animate_pictures` and `decode_threads` into the store, then its results in.
void take_pictures(App& app, double now, bool window_shown);

// Opening a vault: the old vault's pictures go, the new file system comes in, with the picture
// sizes its index kept, and a remote vault's pictures still on the server keep their place.
void start_vault_pictures(App& app);

}  // namespace tavrik
