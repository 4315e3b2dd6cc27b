#!/usr/bin/env python3
"""A sound embedded in a note plays from its card in a real window: starts tavrik under a
virtual X server on a vault whose note embeds a 3-second 440 Hz WAV, with SDL's disk audio
driver as the sound device, clicks the card's play button and checks that the card's position
moves between two screenshots and that the device file fills with the tone (not silence) in
about real time; then pauses, and the device file stops growing once the output is idle.

    journey_media_player.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import array
import shutil
import math
import os
import struct
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

# Where the first player card's play button sits in a 1180 x 760 window (the note's third line).
PLAY = (382, 217)
CARD = (412, 190, 905, 240)


def make_vault(folder):
    os.makedirs(folder)
    with open(os.path.join(folder, "Sounds.md"), "w", encoding="utf-8") as f:
        f.write("# Sounds\n\n![[tone.wav]]\n")
    rate = 44100
    frames = array.array("h", (int(12000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(3 * rate)))
    with wave.open(os.path.join(folder, "tone.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames.tobytes())


def loudest(path):
    """The largest absolute float32 sample in the device file."""
    with open(path, "rb") as f:
        data = f.read()
    data = data[: len(data) // 4 * 4]
    samples = struct.unpack(f"<{len(data) // 4}f", data) if data else ()
    return max((abs(s) for s in samples), default=0.0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_media_player")
    fixtures = tempfile.mkdtemp(prefix="tavrik-media-")
    vault = os.path.join(fixtures, "vault")
    make_vault(vault)
    device_file = os.path.join(fixtures, "device.raw")
    w = journey.start(tavrik, vault, settings={"welcome_seen": "true"},
                      env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": device_file})
    if not w:
        shutil.rmtree(fixtures, ignore_errors=True)
        return journey.finish("")
    with w:
        before = w.settled()
        w.click(*PLAY)
        first = w.wait_for_change(before, timeout=3.0, region=CARD)
        journey.check(first is not None, "the card did not change within 3 s of pressing play")
        journey.check(wd.wait_for(lambda: os.path.exists(device_file) and os.path.getsize(device_file) > 0, 5.0),
                      "nothing reached the sound device")
        time.sleep(0.8)
        second = w.screenshot(png_out)
        journey.check(first is None or second.differs(first, *CARD) > 0, "the card's position did not move")
        size = os.path.getsize(device_file) if os.path.exists(device_file) else 0
        # The disk driver plays in real time: after about a second, under three seconds of samples.
        journey.check(size < 3 * 48000 * 2 * 4 * 1.5, f"the device got {size} bytes at once, not as it played")
        journey.check(loudest(device_file) > 0.2 if size else False, "the device got only silence")

        w.click(*PLAY)  # pause
        time.sleep(0.6)
        paused = os.path.getsize(device_file)
        time.sleep(0.6)
        journey.check(os.path.getsize(device_file) == paused, "the device kept playing after the pause")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    shutil.rmtree(fixtures, ignore_errors=True)
    return journey.finish("the card played its sound to the device and paused it")


if __name__ == "__main__":
    sys.exit(main())
