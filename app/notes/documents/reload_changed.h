#pragma once
// Reading open documents again when their files changed on disk, as long as the tab holds
// nothing unsaved. A file's stamp (modification time and length) is compared first; only a
// changed stamp leads to a read, and a read that finds the same bytes changes only the stamp.

namespace tavrik {

struct App;

inline constexpr double kDiskCheckEvery = 0.5;  // seconds, unless forced

// `now` is the frame clock; `force` when the window gains focus.
void reload_changed_documents(App& app, bool force, double now);

}  // namespace tavrik
