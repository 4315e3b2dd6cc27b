#pragma once
// The app mark as the window's icon. The mark is drawn off the UI thread while the window
// opens; the frame loop hands it to the window once it is there. A mark that cannot be drawn
// leaves the window without an icon, and nothing is reported.

namespace tavrik {

class WindowChrome;

// Starts drawing the mark, once in the process however often it is called.
void start_window_mark();
// Sets the drawn mark as the window's icon the first time it is ready; true on that call.
bool apply_window_mark(WindowChrome& chrome);

}  // namespace tavrik
