#pragma once
// How often the window draws frames no input asked for: repaints that timers, animations and
// workers (a plugin's requests among them) ask for are merged to at most one per display frame,
// while a frame for input is drawn at once.

namespace tavrik {

struct FramePace {
    double frame_seconds = 1.0 / 60.0;  // the display's frame time
    double last_start = -1.0e300;       // when the last frame began, on the window's clock
};

// The display's frame time from its refresh rate in hertz; 60 a second where it isn't known (0).
double display_frame_seconds(int refresh_hz);
// The earliest a repaint wanted at `wanted` may begin: a frame time after the last frame began.
double paced_repaint(const FramePace& pace, double wanted);

}  // namespace tavrik
