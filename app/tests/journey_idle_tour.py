#!/usr/bin/env python3
"""A still window draws nothing, in the real window: on a first start the arrow key turns the
welcome tour to its fourth step, "Boards and smart links", whose dots fill with the time to its
automatic advance; Space pauses it, and then no frame is drawn for 2.5 s and more, tavrik takes
almost no processor, and the step stays; Space again lets it run on to the next step.

    journey_idle_tour.py TAVRIK FIXTURE_VAULT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

FRAME_AT = re.compile(r"^tavrik: frame .* at ([0-9.]+) s$", re.M)
# A sanitized build on a busy machine: a still window's share of a processor stays under this.
STILL_CPU_PERCENT = 5.0


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture = sys.argv[1:]
    journey = wd.Journey("journey_idle_tour")
    # Every frame drawn is a line on stderr with its time (TAVRIK_PERF=0); no caret blinks.
    w = journey.start(tavrik, fixture, settings={"caret_blink": "false"}, env={"TAVRIK_PERF": "0"})
    if not w:
        return journey.finish("")
    ticks = os.sysconf("SC_CLK_TCK")

    def cpu_seconds():
        fields = open(f"/proc/{w.app.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / ticks

    def frame_times():
        return [float(t) for t in FRAME_AT.findall(w.stderr_text())]

    def sample_until(samples, done, timeout):
        """Adds (monotonic time, CPU seconds, frames drawn) to `samples` every 50 ms until
        done() or the (scaled) timeout."""
        deadline = time.monotonic() + wd.scaled(timeout)
        while time.monotonic() < deadline:
            samples.append((time.monotonic(), cpu_seconds(), len(frame_times())))
            if done():
                return
            time.sleep(0.05)

    def still_span(samples, least):
        """The first run of samples at least `least` seconds long in which no frame was drawn, as
        (seconds, CPU percent), or None."""
        start = 0
        for i in range(1, len(samples)):
            if samples[i][2] != samples[start][2]:
                start = i
                continue
            seconds = samples[i][0] - samples[start][0]
            if seconds >= least:
                return seconds, 100.0 * (samples[i][1] - samples[start][1]) / seconds
        return None

    with w:
        card = (w.width // 2 - 200, w.height // 2 - 150, w.width // 2 + 200, w.height // 2 + 150)
        for step in range(3):
            before = w.grab()
            w.chord("Right", 0.1)
            journey.check(w.wait_for_change(before, wd.scaled(3), card, 40) is not None,
                          f"Right did not turn the tour to step {step + 2}")
        step_at = time.monotonic()
        shot = w.grab()
        journey.check(shot.differs(before, *card) > 0, "the tour is not open")

        # Step 4 runs its animation and fills its dots towards its advance: frames go on.
        samples = []
        sample_until(samples, lambda: False, 1.0)
        journey.check(samples[-1][2] - samples[0][2] >= 5, "step 4 drew no frames while its advance was pending")

        # Paused, the tour and the window under it draw nothing, past the moment the step would
        # have moved on (8.5 s after it opened): a turn would have drawn a frame.
        w.chord("space", 0.1)
        samples = []
        sample_until(samples, lambda: time.monotonic() >= step_at + 10.0 and still_span(samples, 2.5) is not None, 30)
        span = still_span(samples, 2.5)
        journey.check(span is not None, "the paused tour drew frames with nothing moving: no 2.5 s without one")
        if span:
            journey.check(span[1] <= STILL_CPU_PERCENT,
                          f"the paused tour took {span[1]:.1f} % of a processor while still")
        journey.check(samples[-1][2] - samples[0][2] <= 3, "the paused tour went on drawing")
        paused = w.grab()

        # Space again: the clock runs and the step moves on by itself.
        w.chord("space", 0.1)
        journey.check(w.wait_for_change(paused, wd.scaled(12), card, 40) is not None,
                      "the step didn't move on once the tour ran again")
    return journey.finish("the tour drew frames while its page moved on, and none while paused")


if __name__ == "__main__":
    sys.exit(main())
