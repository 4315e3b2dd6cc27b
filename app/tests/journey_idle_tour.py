#!/usr/bin/env python3
"""A still window draws nothing, in the real window: on a first start the arrow key turns the
welcome tour to its fourth step, "Boards and smart links"; once its animation ends, no frame is
drawn until the step moves on by itself, at least 2 s later, and tavrik takes almost no processor
meanwhile; on the last step, once its themes stop, no frame is drawn for 2 s either.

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
        shot = w.grab()
        journey.check(shot.differs(before, *card) > 0, "the tour is not open")

        # Step 4 stays 8.5 s, its animation 6 s: the frames stop, then one frame turns the step.
        samples = []

        def turned():
            # A frame after a second drawn without one: the step moving on.
            still = still_span(samples, 1.0)
            return still is not None and samples[-1][2] > samples[0][2] and samples[-1][2] != samples[-2][2]

        sample_until(samples, turned, 20)
        span = still_span(samples, 2.0)
        journey.check(span is not None, "step 4 of the tour drew frames with nothing moving: no 2 s without one")
        if span:
            journey.check(span[1] <= STILL_CPU_PERCENT,
                          f"step 4 of the tour took {span[1]:.1f} % of a processor while still")
        times = frame_times()
        gaps = [b - a for a, b in zip(times, times[1:])]
        journey.check(max(gaps, default=0.0) >= 2.0, f"no gap of 2 s between frames on step 4 (longest {max(gaps, default=0.0):.2f} s)")

        # The last step never moves on: once its themes stop, nothing is drawn at all.
        for _ in range(3):
            w.chord("Right", 0.3)
        samples = []
        sample_until(samples, lambda: still_span(samples, 2.0) is not None, 30)
        span = still_span(samples, 2.0)
        journey.check(span is not None, "the last step of the tour kept drawing frames")
        if span:
            journey.check(span[1] <= STILL_CPU_PERCENT,
                          f"the last step of the tour took {span[1]:.1f} % of a processor while still")
    return journey.finish("the tour drew frames only while it moved, and none while it stood still")


if __name__ == "__main__":
    sys.exit(main())
