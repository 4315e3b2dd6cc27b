#!/usr/bin/env python3
"""The real-window driver: starts the built tavrik on a copy of a fixture vault under a virtual
X server, with a temporary HOME and XDG_CONFIG_HOME, and drives it as a person does, through
XTEST key presses and pointer clicks; journeys import it and read the files on disk and the
screenshots.

    import window_driver as wd
    with wd.start(tavrik, fixture, settings={"welcome_seen": "true"}) as w:
        w.click(640, 400)
        w.type_text("hello")
        w.press("Return")
        w.chord("ctrl+b")
        wd.wait_for_text(w.path("Welcome.md"), lambda t: "hello" in t)
        w.screenshot("out.png")
    # leaving the block closes the window as a window manager does and ends the server

Run as a program, it is the smoke test: the window is shown, closed and quits cleanly, the
vault byte-identical:

    window_driver.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import filecmp
import os
import pathlib
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import zlib

QUIT_STEPS = ["tell plugins", "stop plugins", "save notes", "save the session", "save the index", "finish writing"]


# The shared virtual X server start-up, from the checkout's scripts/testing.
sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402


def missing(what):
    virtual_display.missing("window_driver", what)

try:
    from Xlib import X, XK, display as xdisplay, error as xerror
    from Xlib.ext import xtest
    from Xlib.protocol import event as xevent
except ImportError:
    missing("python3-xlib")


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + row for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def start_xvfb():
    proc, number = virtual_display.start_or_exit("window_driver")
    for _ in range(100):
        try:
            return proc, number, xdisplay.Display(number)
        except Exception:
            time.sleep(0.1)
    virtual_display.stop_xvfb(proc)
    print("window_driver: the virtual X server took no connection", file=sys.stderr)
    sys.exit(1)


def find_window(disp, title):
    def walk(win):
        try:
            name = win.get_wm_name()
            attrs = win.get_attributes()
        except xerror.XError:
            return None
        if name == title and attrs.map_state == X.IsViewable:
            return win
        try:
            children = win.query_tree().children
        except xerror.XError:
            return None
        for child in children:
            found = walk(child)
            if found:
                return found
        return None

    return walk(disp.screen().root)


class Shot:
    """A screenshot: width, height, rows of RGB bytes, and a sample of its colours."""

    def __init__(self, width, height, rows, colours=None):
        self.width, self.height, self.rows, self._colours = width, height, rows, colours

    @property
    def colours(self):
        """Every seventh pixel of every seventh row, gathered when first asked for: most shots
        are only compared."""
        if self._colours is None:
            self._colours = {tuple(row[x:x + 3]) for row in self.rows[::7] for x in range(0, self.width * 3, 21)}
        return self._colours

    def __iter__(self):  # unpacks as the (w, h, rows, colours) tuple older journeys take
        return iter((self.width, self.height, self.rows, self.colours))

    def __getitem__(self, i):
        return (self.width, self.height, self.rows, self.colours)[i]

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[x * 3:x * 3 + 3])

    def colours_in(self, x0, y0, x1, y1, step=2):
        """The distinct colours in a rectangle, sampled every `step` pixels."""
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        return {self.pixel(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)}

    def differs(self, other, x0=0, y0=0, x1=None, y1=None, step=3):
        """How many sampled pixels of a rectangle differ from another shot of the same size."""
        x1 = min(self.width if x1 is None else x1, self.width)
        y1 = min(self.height if y1 is None else y1, self.height)
        count = 0
        for y in range(y0, y1, step):
            a, b = self.rows[y], other.rows[y]
            # Most rows of two shots are alike: one comparison of the bytes settles them.
            if a[x0 * 3:x1 * 3] == b[x0 * 3:x1 * 3]:
                continue
            count += sum(1 for x in range(x0 * 3, x1 * 3, step * 3) if a[x:x + 3] != b[x:x + 3])
        return count

    def save(self, path):
        write_png(path, self.width, self.height, self.rows)


def grab(win):
    geometry = win.get_geometry()
    w, h = geometry.width, geometry.height
    image = win.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    stride = len(data) // h
    rows = []
    for y in range(h):
        line = data[y * stride:y * stride + w * 4]
        rgb = bytearray(w * 3)
        rgb[0::3] = line[2::4][:w]
        rgb[1::3] = line[1::4][:w]
        rgb[2::3] = line[0::4][:w]
        rows.append(bytes(rgb))
    return Shot(w, h, rows)


def tree_files(root):
    out = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not (folder == root and d == ".tavrik")]
        for name in files:
            full = os.path.join(folder, name)
            out[os.path.relpath(full, root)] = full
    return out


def read_text(path):
    """The file's text, or None when it is not there (or not readable yet)."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (OSError, UnicodeDecodeError):
        return None


def note_body(text):
    """A note's text without its front matter (which a save may add to) and trailing newlines."""
    if text is None:
        return None
    if text.startswith("---\n"):
        end = text.find("\n---\n", 4)
        if end >= 0:
            text = text[end + 5:]
    return text.rstrip("\n")


def end_run(app, xvfb, work):
    """Ends what a journey started by hand: the program (killed when still running), the
    virtual X server and the work folder. Each may be None."""
    if app and app.poll() is None:
        app.kill()
        app.wait()
    if xvfb:
        virtual_display.stop_xvfb(xvfb)
    if work:
        shutil.rmtree(work, ignore_errors=True)


def time_limit(name, default):
    """A journey's time limit in seconds from the environment variable `name` (the build sets
    it), stretched on a machine of fewer than four processors, whose other tests share them."""
    value = float(os.environ.get(name, default))
    return value * max(1.0, 4.0 / max(1, len(os.sched_getaffinity(0))))


def load_factor():
    """How much slower than idle this machine runs now: its load over the processors this
    process may use, from 1 up to 4."""
    try:
        return min(4.0, max(1.0, os.getloadavg()[0] / max(1, len(os.sched_getaffinity(0)))))
    except OSError:
        return 1.0


def scaled(seconds):
    """A deadline of `seconds` on an idle machine of four processors, stretched as time_limit
    does for fewer processors and again for a machine whose load stands above its processors
    (up to four times): a busy machine slows the window and the journey alike."""
    return seconds * max(1.0, 4.0 / max(1, len(os.sched_getaffinity(0)))) * load_factor()


def wait_for(condition, timeout=10.0, interval=0.1):
    """Polls `condition()` until it returns a true value or the time runs out; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def wait_for_text(path, want, timeout=10.0):
    """Waits until the file's text satisfies `want` (a substring, or a function of the text);
    returns the last text read (None when the file never appeared). The autosave writes a note
    about 3 s after typing stops, so give it time."""
    test = want if callable(want) else (lambda text: want in text)
    last = [None]

    def ready():
        last[0] = read_text(path)
        return last[0] is not None and test(last[0])

    wait_for(ready, timeout)
    return last[0]


# Names for keys a chord may give, as a person says them, to X keysym names.
KEY_NAMES = {
    "ctrl": "Control_L", "control": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L",
    "enter": "Return", "return": "Return", "esc": "Escape", "escape": "Escape", "backspace": "BackSpace",
    "del": "Delete", "delete": "Delete", "tab": "Tab", "space": "space", "up": "Up", "down": "Down",
    "left": "Left", "right": "Right", "home": "Home", "end": "End", "pageup": "Prior", "pagedown": "Next",
    ",": "comma", ".": "period", "/": "slash", "\\": "backslash", "[": "bracketleft", "]": "bracketright",
    "-": "minus", "=": "equal", ";": "semicolon", "'": "apostrophe", "`": "grave",
}


def error_tail(text, size=2000):
    """The end of a program's error output; a sanitizer's report, which names the faulting stack
    first, keeps its head however long the rest."""
    tail = text[-size:]
    found = [i for i in (text.find(m) for m in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"))
             if i >= 0]
    if found and min(found) < len(text) - size:
        tail = text[min(found):min(found) + 6000] + "\n...\n" + tail
    return tail


class Window:
    """A running tavrik on a private copy of a vault, its X display and its window."""

    def __init__(self, tavrik, fixture, settings=None, args=(), env=None, size_timeout=20.0, prepare=None,
                 on_display=None, work=None):
        again = work is not None
        self.work = work if again else tempfile.mkdtemp(prefix="tavrik-journey-")
        self.vault = os.path.join(self.work, "vault")
        self.home = os.path.join(self.work, "home")
        self.config = os.path.join(self.work, "config")
        self.xvfb = None
        self.app = None
        self.disp = None
        self.win = None
        self.returncode = None
        self.stderr = b""
        if again:
            pass  # the vault, home and configuration of an earlier window, as it left them
        elif fixture:
            shutil.copytree(fixture, self.vault, symlinks=True)
        if not again:
            os.makedirs(self.vault, exist_ok=True)
            os.makedirs(self.home)
            os.makedirs(os.path.join(self.config, "tavrik"))
        if settings:
            write_settings(self.settings_path(), settings)
        if prepare:
            prepare(self)
        try:
            self.xvfb, name, self.disp = start_xvfb()
            # Keys go down and up as pressed: a busy machine must not turn a short press into
            # the server's repeats.
            self.disp.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
            self.disp.sync()
            # The display's private session bus (virtual_display), never the machine's: it has no
            # secret service, whose write may wait on a prompt nobody sees, so the keychain says at
            # once it can't be reached; and no desktop file chooser, so the file dialogs are a
            # stand-in zenity or the app's own.
            environ = dict(os.environ, DISPLAY=name, HOME=self.home, XDG_CONFIG_HOME=self.config,
                           LIBGL_ALWAYS_SOFTWARE="1")
            environ.pop("APPDATA", None)
            runtime = os.path.join(self.work, "runtime")
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            environ["XDG_RUNTIME_DIR"] = runtime
            environ.update(env or {})
            if on_display:
                on_display(self, environ)
            # A window started again finds the earlier run's reports in the logs.
            def starts():
                text = self.log_text()
                return text.count("Started: ") + text.count("Slow to start: ")

            earlier = starts()
            self._err = open(os.path.join(self.work, "stderr.txt"), "wb")
            self.app = subprocess.Popen([tavrik, *args, self.vault], env=environ, stdout=subprocess.DEVNULL, stderr=self._err)
            self.win = wait_for(self._shown, size_timeout, 0.2)
            if not self.win:
                raise RuntimeError("no tavrik window was drawn within %d s (%s)" % (size_timeout, self._ended()))
            # The first frame's report ("Started: …" or "Slow to start: …") is written once the
            # frame loop runs: keys pressed before then could meet a window not yet listening.
            wait_for(lambda: starts() > earlier, size_timeout, 0.1)
            time.sleep(0.3)
        except BaseException:
            self.stop()
            raise

    def _shown(self):
        if self.app.poll() is not None:
            raise RuntimeError("tavrik ended before its window was shown (%s)" % self._ended())
        win = find_window(self.disp, "tavrik")
        if not win:
            return None
        try:
            return win if len(grab(win).colours) > 10 else None
        except xerror.XError:
            return None

    def _ended(self):
        code = self.app.poll() if self.app else None
        self._err.flush()
        tail = error_tail(read_text(os.path.join(self.work, "stderr.txt")) or "")
        return f"status {code}: {tail}" if code is not None else "still running"

    # Paths.
    def path(self, rel):
        """A path inside the vault copy."""
        return os.path.join(self.vault, rel)

    def settings_path(self):
        return os.path.join(self.config, "tavrik", "settings")

    def log_text(self):
        logs = os.path.join(self.config, "tavrik", "logs")
        text = ""
        if os.path.isdir(logs):
            for f in sorted(os.listdir(logs)):
                text += read_text(os.path.join(logs, f)) or ""
        return text

    # Geometry.
    @property
    def width(self):
        return self.win.get_geometry().width

    @property
    def height(self):
        return self.win.get_geometry().height

    # Input through XTEST: real keycodes, pressed and released as a person does.
    def _keycode(self, name):
        keysym = XK.string_to_keysym(KEY_NAMES.get(name.lower(), name) if len(name) > 1 or name in KEY_NAMES else name)
        if keysym == 0 and len(name) == 1:
            keysym = ord(name)
        code = self.disp.keysym_to_keycode(keysym)
        if not code:
            raise ValueError(f"no key on this keyboard gives {name!r}")
        return code

    def _settle(self, pause):
        self.disp.sync()
        time.sleep(pause)

    def key_down(self, name):
        xtest.fake_input(self.disp, X.KeyPress, self._keycode(name))
        self._settle(0.02)

    def key_up(self, name):
        xtest.fake_input(self.disp, X.KeyRelease, self._keycode(name))
        self._settle(0.02)

    def chord(self, spec, pause=0.15):
        """Presses a chord such as "ctrl+shift+p", "F2", "alt+Up" or "ctrl+,": the modifiers are held
        down in order, the last key pressed and released, the modifiers let go in reverse."""
        parts = spec.split("+") if spec != "+" else ["+"]
        if spec.endswith("++"):
            parts = spec[:-2].split("+") + ["+"]
        *mods, key = parts
        for m in mods:
            self.key_down(m)
        code = self._keycode(key)
        xtest.fake_input(self.disp, X.KeyPress, code)
        self._settle(0.03)
        xtest.fake_input(self.disp, X.KeyRelease, code)
        self._settle(0.03)
        for m in reversed(mods):
            self.key_up(m)
        time.sleep(pause)

    press = chord

    def type_text(self, text, pause=0.03):
        """Types the characters one key at a time, holding Shift for those that need it;
        "\\n" presses Return and "\\t" Tab."""
        for ch in text:
            if ch == "\n":
                self.chord("Return", pause)
                continue
            if ch == "\t":
                self.chord("Tab", pause)
                continue
            keysym = XK.string_to_keysym(XK_CHAR_NAMES.get(ch, ch))
            if keysym == 0:
                keysym = ord(ch)
            codes = list(self.disp.keysym_to_keycodes(keysym))
            if not codes:
                raise ValueError(f"no key on this keyboard types {ch!r}")
            code, index = codes[0]
            if index & 1:
                xtest.fake_input(self.disp, X.KeyPress, self._keycode("Shift_L"))
            xtest.fake_input(self.disp, X.KeyPress, code)
            xtest.fake_input(self.disp, X.KeyRelease, code)
            if index & 1:
                xtest.fake_input(self.disp, X.KeyRelease, self._keycode("Shift_L"))
            self._settle(pause)
        time.sleep(0.1)

    def move_to(self, x, y):
        """Moves the pointer to a point of the window (window coordinates)."""
        origin = self.win.translate_coords(self.disp.screen().root, 0, 0)
        xtest.fake_input(self.disp, X.MotionNotify, x=-origin.x + int(x), y=-origin.y + int(y))
        self._settle(0.15)

    def click(self, x, y, button=1, pause=0.3):
        """Moves to a point of the window and clicks there (1 left, 2 middle, 3 right)."""
        self.move_to(x, y)
        xtest.fake_input(self.disp, X.ButtonPress, button)
        self._settle(0.03)
        xtest.fake_input(self.disp, X.ButtonRelease, button)
        self._settle(pause)

    # What the window shows.
    def grab(self):
        return grab(self.win)

    def screenshot(self, png_path=None):
        """Grabs the window; writes it as a PNG when a path is given. Returns the Shot."""
        shot = grab(self.win)
        if png_path:
            shot.save(png_path)
        return shot

    def wait_for_change(self, before, timeout=3.0, region=None, least=20):
        """Waits until the window differs from `before` in at least `least` sampled pixels
        (within region (x0, y0, x1, y1) when given); returns the new Shot or None."""
        box = region or (0, 0, None, None)

        def changed():
            shot = grab(self.win)
            if (shot.width, shot.height) != (before.width, before.height):
                return shot
            return shot if shot.differs(before, *box) >= least else None

        return wait_for(changed, timeout, 0.15)

    def settled(self, timeout=3.0, region=None):
        """A screenshot once two in a row agree (in `region` (x0, y0, x1, y1) when given):
        animations and results that arrive a frame late are done."""
        box = region or (0, 0, None, None)
        last = grab(self.win)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.15)
            shot = grab(self.win)
            if (shot.width, shot.height) == (last.width, last.height) and not shot.differs(last, *box):
                return shot
            last = shot
        return last

    def frames_drawn(self):
        """How many frames the window has drawn; each prints its report line when tavrik was
        started with TAVRIK_PERF=0 in its environment."""
        return self.stderr_text().count("tavrik: frame ")

    def wait_frames(self, count, since=None, timeout=None):
        """Waits until the window has drawn `count` frames after `since` (a frames_drawn()
        value; now when not given); false when it did not within the (scaled) timeout."""
        start = self.frames_drawn() if since is None else since
        return wait_for(lambda: self.frames_drawn() - start >= count, scaled(timeout or 20.0), 0.05)

    def pixel(self, x, y):
        """The colour of one point of the window, read without grabbing the whole window."""
        image = self.win.get_image(int(x), int(y), 1, 1, X.ZPixmap, 0xFFFFFFFF)
        b, g, r = image.data[0], image.data[1], image.data[2]
        return (r, g, b)

    def shown_after(self, spec, region=None, timeout=None, least=20):
        """Presses the chord, then waits until the window shows a change (in `region` when
        given) and settles; returns the settled Shot, or None when nothing changed."""
        before = grab(self.win)
        self.chord(spec, 0.05)
        if not self.wait_for_change(before, scaled(timeout or 5.0), region, least):
            return None
        return self.settled(scaled(3.0), region)

    def run_palette_command(self, title, timeout=None):
        """Runs a command from the palette as a person does: Ctrl+P, once the palette shows its
        title typed after ">", once its rows settle Return; true when the palette showed."""
        palette = (self.width // 2 - 250, 30, self.width // 2 + 250, 240)
        shown = self.shown_after("ctrl+p", palette, timeout)
        self.type_text(">" + title)
        self.settled(scaled(3.0), palette)
        self.after_key("Return")
        return shown is not None

    def after_key(self, spec, frames=3):
        """Presses the chord and waits until the window has taken it: `frames` frames drawn
        after it when tavrik prints its frames (TAVRIK_PERF=0), then a settled screen."""
        counted = self.frames_drawn()
        self.chord(spec, 0.05)
        if counted:
            self.wait_frames(frames, counted)
        return self.settled(scaled(3.0))

    def drawn(self, frames=2, timeout=None):
        """Waits until the window has drawn `frames` frames after the first one that took all the
        input sent so far (tavrik started with TAVRIK_PERF=0); false when it did not within the
        (scaled) timeout. The frame being drawn now may have missed that input, so it does not
        count. An idle window draws only when woken: the pointer is nudged a pixel and back
        until the frames are drawn, and left where it was."""
        start = self.frames_drawn()
        if not start:
            raise RuntimeError("tavrik prints no frames: start it with TAVRIK_PERF=0")
        target = start + 2 + frames
        here = self.disp.screen().root.query_pointer()
        x, y = here.root_x, here.root_y
        dx = -1 if x > 0 else 1
        deadline = time.monotonic() + scaled(timeout or 10.0)
        away = False
        while self.frames_drawn() < target and self.running() and time.monotonic() < deadline:
            away = not away
            xtest.fake_input(self.disp, X.MotionNotify, x=x + (dx if away else 0), y=y)
            self.disp.sync()
            time.sleep(0.02)
        if away:
            xtest.fake_input(self.disp, X.MotionNotify, x=x, y=y)
            self.disp.sync()
        return self.frames_drawn() >= target

    def keyed(self, spec, frames=2, timeout=None):
        """Presses the chord and waits until the window has taken it and drawn `frames` frames
        after (see drawn)."""
        self.chord(spec, 0)
        return self.drawn(frames, timeout)

    def notes(self):
        """The vault's Markdown files by path relative to the vault, with their text."""
        return {rel: read_text(p) for rel, p in tree_files(self.vault).items() if rel.endswith(".md")}

    def note_in_front(self, marker, timeout=4.0):
        """Types the marker at the end of the note that has the keyboard, saves with Ctrl+S, and
        returns the note (relative path) whose text now ends with it; None when none does."""
        had = self.notes()
        self.chord("ctrl+End", 0.1)
        self.type_text(marker)
        time.sleep(0.2)  # the save runs before the editor takes the same frame's typing
        self.chord("ctrl+s", 0.1)

        def landed():
            for rel, text in self.notes().items():
                if text != had.get(rel) and (note_body(text) or "").endswith(marker):
                    return rel
            return None

        return wait_for(landed, timeout)

    def running(self):
        return self.app is not None and self.app.poll() is None

    # Ending.
    def ask_to_close(self):
        """Asks the window to close as a window manager does (WM_DELETE_WINDOW)."""
        if self.running() and self.win:
            protocols = self.disp.intern_atom("WM_PROTOCOLS")
            delete = self.disp.intern_atom("WM_DELETE_WINDOW")
            message = xevent.ClientMessage(window=self.win, client_type=protocols,
                                           data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            self.win.send_event(message, event_mask=X.NoEventMask)
            self.disp.flush()

    def on_screen(self):
        """Whether tavrik's window is still mapped."""
        if not self.running() or not self.win:
            return False
        try:
            return self.win.get_attributes().map_state == X.IsViewable
        except Exception:  # the window is gone
            return False

    def close(self, timeout=None):
        """Asks the window to close and waits for tavrik to quit (20 s, stretched on a busy
        machine, unless `timeout` says); returns its exit status (None when it did not quit in
        time; then killed)."""
        self.ask_to_close()
        if self.app is None:
            return None
        try:
            self.returncode = self.app.wait(timeout=scaled(20.0) if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            self.app.kill()
            self.app.wait()
            self.returncode = None
        return self.returncode

    def stderr_text(self):
        if hasattr(self, "_err"):
            self._err.flush()
        return read_text(os.path.join(self.work, "stderr.txt")) or ""

    def stop(self, keep=False):
        """Ends tavrik (killed when still running), the X server, and removes the work folder
        unless `keep`."""
        if self.app and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        if self.xvfb:
            virtual_display.stop_xvfb(self.xvfb)
            self.xvfb = None
        if hasattr(self, "_err"):
            self._err.close()
        if not keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        if self.running():
            self.close()
        self.stop()
        return False


XK_CHAR_NAMES = {
    " ": "space", "\n": "Return", "!": "exclam", "\"": "quotedbl", "#": "numbersign", "$": "dollar",
    "%": "percent", "&": "ampersand", "'": "apostrophe", "(": "parenleft", ")": "parenright",
    "*": "asterisk", "+": "plus", ",": "comma", "-": "minus", ".": "period", "/": "slash", ":": "colon",
    ";": "semicolon", "<": "less", "=": "equal", ">": "greater", "?": "question", "@": "at",
    "[": "bracketleft", "\\": "backslash", "]": "bracketright", "^": "asciicircum", "_": "underscore",
    "`": "grave", "{": "braceleft", "|": "bar", "}": "braceright", "~": "asciitilde",
}


def write_settings(path, settings):
    """Writes a settings file of `key<TAB>value` lines, as tavrik keeps it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        for key, value in settings.items():
            f.write(f"{key}\t{value}\n")


def start(tavrik, fixture, settings=None, args=(), env=None, prepare=None, on_display=None, work=None):
    """Starts tavrik on a copy of `fixture` (None: an empty vault) with a temporary HOME and
    XDG_CONFIG_HOME, `settings` written to its settings file first, `prepare(window)` called once
    its folders are made, `on_display(window, environ)` once its X server runs (to start what
    tavrik talks to there and add to its environment), and `env` added to its environment;
    returns the Window once it is drawn. Raises RuntimeError when no window is drawn. With
    `work` (the .work of an earlier window, stopped with keep=True) it starts again on that
    window's vault, HOME and configuration as they were left."""
    return Window(tavrik, fixture, settings, args, env, prepare=prepare, on_display=on_display, work=work)


class Journey:
    """Collects a journey's failures and reports them: `check(ok, what)`, then `finish()`."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print(f"{self.name}: FAILED {what}", file=sys.stderr, flush=True)
        return ok

    def start(self, tavrik, fixture, **options):
        """start() for a journey: the Window, or None with the failure noted."""
        try:
            return start(tavrik, fixture, **options)
        except RuntimeError as e:
            self.check(False, str(e))
            return None

    def close_keeping(self, w, fixture, names):
        """Closes the window: it exits cleanly and each named file is as the fixture has it."""
        status = w.close()
        self.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        for name in names:
            self.check(filecmp.cmp(os.path.join(fixture, name), w.path(name), shallow=False), f"{name} changed")

    def finish(self, passed_line):
        for f in self.failures:
            print(f"{self.name}: {f}", file=sys.stderr)
        if not self.failures:
            print(f"{self.name}: {passed_line}")
        return 1 if self.failures else 0


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = Journey("window_driver")
    w = journey.start(tavrik, fixture)
    if not w:
        return journey.finish("")
    try:
        shot = w.screenshot(png_out)
        journey.check(len(shot.colours) >= 10, f"the window shows only {len(shot.colours)} colours")
        status = w.close()
        journey.check(status is not None, "tavrik did not quit within 20 s of WM_DELETE_WINDOW")
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")

        before = tree_files(fixture)
        after = tree_files(w.vault)
        for rel, path in before.items():
            if journey.check(rel in after, f"{rel} is gone"):
                journey.check(filecmp.cmp(path, after[rel], shallow=False), f"{rel} changed")
        for rel in after:
            journey.check(rel in before, f"{rel} appeared in the vault")
        for folder in (w.vault, w.config):
            for root, _dirs, files in os.walk(folder):
                for f in files:
                    journey.check(not f.endswith(".tavrik-tmp"), f"a temporary file was left: {os.path.join(root, f)}")

        text = w.log_text()
        quit_lines = [line for line in text.splitlines() if "Quit in " in line or "Quitting took " in line]
        if journey.check(quit_lines, "the log has no quit line:\n" + text):
            for step in QUIT_STEPS:
                journey.check(f"{step} " in quit_lines[-1], f"the quit line does not name \u201c{step}\u201d: {quit_lines[-1]}")
    finally:
        w.stop()
    return journey.finish(f"window shown, closed and quit cleanly; screenshot in {png_out}")


def accent(px):
    """The lilac of a primary button."""
    r, g, b = px
    return b > 200 and r > 130 and b - r > 50 and r - g > 15


def danger(px):
    """The red of a button that deletes."""
    r, g, b = px
    return r > 200 and g < 150 and b < 150 and r - g > 80


def approved_plugin(w, plugin_id, manifest, script, permissions):
    """Puts a plugin in the window's plugins folder (its plugin.toml and main.rn) and grants.toml
    with its approval of `permissions`, as the approval prompt's Allow keeps it; version 1.0.0."""
    plugins = os.path.join(w.config, "tavrik", "plugins")
    folder = os.path.join(plugins, plugin_id)
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(manifest)
    with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
        f.write(script)
    listed = ", ".join(f'"{p}"' for p in permissions)
    with open(os.path.join(plugins, "grants.toml"), "w", encoding="utf-8") as f:
        f.write(f'[plugins."{plugin_id}"]\nversion = "1.0.0"\nenabled = true\npermissions = [{listed}]\n')


def lowest_button(shot, colour):
    """The box (x0, y0, x1, y1) of the lowest patch of the colour: a dialog's buttons sit at
    its bottom."""
    points = [(x, y) for y in range(0, shot.height, 2) for x in range(0, shot.width, 2) if colour(shot.pixel(x, y))]
    if not points:
        return None
    low = max(y for _, y in points)
    near = [(x, y) for x, y in points if y > low - 40]
    return (min(x for x, _ in near), min(y for _, y in near), max(x for x, _ in near), low)


def middle(box):
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


def menu_top(before, after, x):
    """The top of a menu opened right of x, from shots before and after: the first line that
    changed nearly all across the menu's width (a hovered row changes only the sidebar's part)."""
    xs = range(x + 5, x + 255, 3)
    for y in range(after.height):
        changed = sum(1 for c in xs if sum(abs(p - q) for p, q in zip(before.pixel(c, y), after.pixel(c, y))) > 9)
        if changed >= 0.9 * len(xs):
            return y
    return None


def tree_rows(shot, x0=8, x1=250, top=84):
    """The file tree's rows in a screenshot, top to bottom, as (middle y, left x) pairs: the bands
    of text and icons in the sidebar between x0 and x1 below `top` after the first (the Notes
    heading), for as long as they keep the spacing of the first two (the next section's heading
    breaks it). The left x is where a row's first mark begins, a folder's arrow or a file's icon:
    a row inside an open folder stands right of the top-level files. Journeys click the rows found
    here rather than at set heights, which a folder opened or closed moves."""
    bands, start, left = [], None, None
    for y in range(top, shot.height - 30):
        row = shot.rows[y][x0 * 3:x1 * 3]
        pixels = [row[i:i + 3] for i in range(0, len(row), 3)]
        # The row's own background (a hovered or selected row has a lighter one) is its commonest
        # colour; text and icons stand far from it.
        ground = max(set(pixels), key=pixels.count)
        lit = [i for i, p in enumerate(pixels) if sum(abs(a - b) for a, b in zip(p, ground)) > 90]
        if lit:
            start = y if start is None else start
            left = lit[0] if left is None else min(left, lit[0])
        elif start is not None:
            bands.append(((start + y - 1) // 2, x0 + left))
            start, left = None, None
    rows = bands[1:]
    if len(rows) < 3:
        return rows
    pitch = rows[1][0] - rows[0][0]
    kept = rows[:2]
    for band in rows[2:]:
        if abs(band[0] - kept[-1][0] - pitch) > 2:
            break
        kept.append(band)
    return kept


def bound_by_file_modes(tavrik, folder):
    """A command that runs tavrik so that a file's or folder's mode stops its writes: tavrik
    itself when not run as root; as root, a script in `folder` that becomes tavrik (the same
    process) through setpriv, without the rights to write past a mode. None when root has no
    setpriv."""
    if os.geteuid() != 0:
        return tavrik
    setpriv = shutil.which("setpriv")
    if not setpriv:
        return None
    script = os.path.join(folder, "tavrik-bound-by-modes")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"#!/bin/sh\nexec '{setpriv}' --bounding-set=-dac_override,-dac_read_search '{tavrik}' \"$@\"\n")
    os.chmod(script, 0o755)
    return script


def stand_in_zenity(folder, answer):
    """A zenity that answers every file dialog with `answer`; gives the environment that finds it."""
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir)
    script = os.path.join(bin_dir, "zenity")
    with open(script, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\nprintf '%s\\n' '" + answer.replace("'", "'\\''") + "'\n")
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    return dict(PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))


if __name__ == "__main__":
    sys.exit(main())
