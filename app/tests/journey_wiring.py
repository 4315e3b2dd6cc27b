#!/usr/bin/env python3
"""Journeys through parts of the real tavrik window that had been built but not reached: the
window carries the app mark as its icon and the title bar's buttons each draw their own icon; Undo after autosaves takes back the typing itself;
renaming a note from the file tree's menu, with the Rename note command and with F2, renaming a
folder (which stays open), "Move to…" and dragging in the tree keep the links in other notes (on disk); a theme
picked on the Appearance page applies, and so does an icon pack found on disk; the Editor page
offers the font families installed on the computer; and the demo
vault's links show the note they name in their hover card and open it. Each window starts under a virtual X server on a copy of a vault, gets real key presses and clicks through
XTEST, and the files on disk are read.

    journey_wiring.py TAVRIK FIXTURE_VAULT DEMO_VAULT PNG_FOLDER [fixture|demo]

The last word runs one of the two windows alone (both when it is left out), so the two can run
side by side.

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import X, xevent, xerror  # noqa: E402

try:
    from Xlib import XK
    from Xlib.ext import xtest
except ImportError:
    wd.missing("python3-xlib")


class Window:
    """One tavrik process on its own vault and configuration home, under the shared X server."""

    def __init__(self, disp, display_name, tavrik, vault, work, settings=("welcome_seen\ttrue", "autosave_delay\t1")):
        self.disp = disp
        self.vault = vault
        self.config = os.path.join(work, "config")
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        os.makedirs(os.path.join(self.config, "tavrik"), exist_ok=True)
        with open(os.path.join(self.config, "tavrik", "settings"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in settings))
        env = dict(os.environ, DISPLAY=display_name, HOME=home, XDG_CONFIG_HOME=self.config,
                   LIBGL_ALWAYS_SOFTWARE="1")
        env.pop("APPDATA", None)
        self.proc = subprocess.Popen([tavrik, vault], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.win = None
        deadline = time.time() + 30
        while time.time() < deadline and self.proc.poll() is None:
            self.win = self.win or wd.find_window(disp, "tavrik")
            if self.win:
                try:
                    if len(wd.grab(self.win)[3]) > 10:
                        break
                except xerror.XError:
                    pass
            time.sleep(0.2)
        if not self.win or self.proc.poll() is not None:
            raise RuntimeError("no tavrik window appeared")
        time.sleep(0.5)
        geometry = self.win.get_geometry()
        self.width, self.height = geometry.width, geometry.height

    def move(self, x, y):
        origin = self.win.translate_coords(self.disp.screen().root, 0, 0)
        xtest.fake_input(self.disp, X.MotionNotify, x=-origin.x + x, y=-origin.y + y)
        self.disp.sync()
        time.sleep(0.15)

    def click(self, x, y, button=1, pause=0.4, mods=()):
        self.move(x, y)
        codes = [self.disp.keysym_to_keycode(XK.string_to_keysym(m)) for m in mods]
        for c in codes:
            xtest.fake_input(self.disp, X.KeyPress, c)
        self.disp.sync()
        time.sleep(0.05)
        xtest.fake_input(self.disp, X.ButtonPress, button)
        self.disp.sync()
        time.sleep(0.05)
        xtest.fake_input(self.disp, X.ButtonRelease, button)
        self.disp.sync()
        time.sleep(0.05)
        for c in reversed(codes):
            xtest.fake_input(self.disp, X.KeyRelease, c)
        self.disp.sync()
        time.sleep(pause)

    def drag(self, start, end):
        self.move(*start)
        xtest.fake_input(self.disp, X.ButtonPress, 1)
        self.disp.sync()
        time.sleep(0.2)
        steps = 8
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.2)
        xtest.fake_input(self.disp, X.ButtonRelease, 1)
        self.disp.sync()
        time.sleep(0.5)

    def wheel(self, button, times=1):
        """Wheel clicks where the pointer is: 4 up, 5 down, 6 left, 7 right."""
        for _ in range(times):
            xtest.fake_input(self.disp, X.ButtonPress, button)
            xtest.fake_input(self.disp, X.ButtonRelease, button)
            self.disp.sync()
            time.sleep(0.05)

    def key(self, name, mods=()):
        codes = [self.disp.keysym_to_keycode(XK.string_to_keysym(m)) for m in mods]
        code = self.disp.keysym_to_keycode(XK.string_to_keysym(name))
        for c in codes:
            xtest.fake_input(self.disp, X.KeyPress, c)
        xtest.fake_input(self.disp, X.KeyPress, code)
        xtest.fake_input(self.disp, X.KeyRelease, code)
        for c in reversed(codes):
            xtest.fake_input(self.disp, X.KeyRelease, c)
        self.disp.sync()
        time.sleep(0.06)

    def type(self, text):
        names = {" ": "space", ".": "period", "-": "minus", "/": "slash", "[": "bracketleft", "]": "bracketright"}
        shifted = {">": "period", "|": "backslash", "_": "minus", "(": "9", ")": "0"}
        for ch in text:
            if ch.isupper():
                self.key(ch.lower(), ("Shift_L",))
            elif ch in shifted:
                self.key(shifted[ch], ("Shift_L",))
            else:
                self.key(names.get(ch, ch))

    def region(self, x0, y0, x1, y1):
        """The raw pixels of a box of the window, to compare with a later look."""
        return self.win.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF).data

    def wait_for_change(self, box, before, seconds=5.0):
        """Waits until the pixels in the box differ from `before` (a region() of it)."""
        return wait_for(lambda: self.region(*box) != before, seconds)

    def shot(self, png=None):
        shot = wd.grab(self.win)
        if png:
            wd.write_png(png, shot[0], shot[1], shot[2])
        return shot

    def close(self):
        """Closes the window as a window manager does; the failure text, or None."""
        if self.proc.poll() is None:
            protocols = self.disp.intern_atom("WM_PROTOCOLS")
            delete = self.disp.intern_atom("WM_DELETE_WINDOW")
            self.win.send_event(xevent.ClientMessage(window=self.win, client_type=protocols,
                                                     data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                                event_mask=X.NoEventMask)
            self.disp.flush()
        try:
            _out, err = self.proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            return "tavrik did not quit within 20 s"
        if self.proc.returncode != 0:
            return f"exit status {self.proc.returncode}: {err.decode(errors='replace')[-2000:]}"
        return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def wait_for(check, seconds=8.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if check():
            return True
        time.sleep(0.25)
    return check()


# Where the file tree's rows are clicked across; their heights are found on the screen.
ROW_X = 72
# The tree menu's entries, each as x and the height below the menu's top: a note's menu and a
# folder's. The menu opens at the pointer, or higher when it would pass the window's foot.
MENU_RENAME, MENU_MOVE = (132, 188), (137, 218)
FOLDER_MENU_RENAME = (132, 218)
# The formatting bar's Undo button.
UNDO_BUTTON = (280, 91)


def body(text):
    """A note's text after its front matter."""
    if text and text.startswith("---\n"):
        end = text.find("\n---\n", 3)
        if end >= 0:
            return text[end + 5:].lstrip("\n")
    return text


def title_buttons_differ(w, failures):
    """The title bar's tool buttons each draw their own icon."""
    shot = w.shot()
    centres = [927, 955, 983, 1011, 1039, 1076, 1116, 1156]
    crops = [tuple(shot[2][y][(x - 8) * 3:(x + 8) * 3] for y in range(12, 28)) for x in centres]
    for i in range(len(crops)):
        for j in range(i):
            if crops[i] == crops[j]:
                failures.append(f"the title bar's buttons at x={centres[j]} and x={centres[i]} draw the same icon")


def window_has_its_icon(w, failures):
    """The app mark reaches the window manager as the window's icon (512 by 512)."""
    atom = w.disp.intern_atom("_NET_WM_ICON")
    prop = None
    if wait_for(lambda: w.win.get_full_property(atom, X.AnyPropertyType) is not None, 10.0):
        prop = w.win.get_full_property(atom, X.AnyPropertyType)
    if prop is None or len(prop.value) < 2 or (prop.value[0], prop.value[1]) != (512, 512):
        failures.append("the window has no 512 by 512 icon")


def undo_after_autosave(w, failures):
    """Types twice, each time past the autosave, then undoes twice: the note is as before."""
    note = os.path.join(w.vault, "Inbox", "Waiting.md")
    before = read(note)
    w.click(int(w.width * 0.6), int(w.height * 0.8))
    for word in ("one", "two"):
        w.type(" " + word)
        if not wait_for(lambda: body(read(note)).rstrip("\n").endswith(word)):
            failures.append(f"the autosave didn't write {word!r}: {read(note)!r}")
            return
    # Words, as the click may have put the caret on a line of its own.
    for left in (["one"], []):
        w.click(*UNDO_BUTTON)
        if not wait_for(lambda: body(read(note)).split() == body(before).split() + left):
            failures.append(f"Undo didn't take back the typing (left {left!r} expected): {read(note)!r}")
            return


def settled_shot(w, seconds=3.0, right=260):
    """A screenshot once two in a row agree left of `right` (the sidebar, by default; the
    editor's caret may blink): a rescan's rows have landed."""
    last = w.shot()
    deadline = time.time() + seconds
    while time.time() < deadline:
        time.sleep(0.15)
        shot = w.shot()
        if all(a[:right * 3] == b[:right * 3] for a, b in zip(shot.rows, last.rows)):
            return shot
        last = shot
    return last


def fixture_rows(w):
    """The middle heights of the wiring fixture's top-level tree rows, as the window shows them
    now: the folder first, then the notes beside it in name order. The rows of an open folder
    stand further right and are left out."""
    rows = wd.tree_rows(settled_shot(w))
    if not rows:
        raise RuntimeError("the file tree shows no rows")
    return [y for y, left in rows if left <= rows[-1][1] + 4]


def row_box(row_y):
    return (ROW_X - 40, row_y - 10, ROW_X + 100, row_y + 10)


menu_top = wd.menu_top


def tree_menu(w, row_y, entry, opens, failures):
    """Right-clicks the row, waits for its menu, picks the entry and waits for what it opens
    (the row's name field, or the palette's picker) to show."""
    before = settled_shot(w)
    w.click(ROW_X, row_y, button=3, pause=0.2)
    top = None
    if wait_for(lambda: menu_top(before, w.shot(), ROW_X) is not None, 5.0):
        top = menu_top(before, settled_shot(w, right=ROW_X + 260), ROW_X)
    if top is None:
        failures.append(f"no menu opened on the tree's row at y={row_y}")
        return
    before = w.region(*opens)
    w.click(entry[0], top + entry[1], pause=0.2)
    w.wait_for_change(opens, before)
    time.sleep(0.6)


def links_are(vault, want, failures, what):
    """The notes hold the link texts; the rewriting lands a moment after the move on disk."""
    for rel, parts in want.items():
        wait_for(lambda: all(part in (read(os.path.join(vault, rel)) or "") for part in parts), 3.0)
        text = read(os.path.join(vault, rel)) or ""
        for part in parts:
            if part not in text:
                failures.append(f"{what}: {rel} lacks {part!r}: {text!r}")


def rename_and_move(w, failures):
    v = w.vault
    # The tree's menu: Rename, a new name typed over the selected one. Target is the last row.
    target = fixture_rows(w)[-1]
    tree_menu(w, target, MENU_RENAME, row_box(target), failures)
    w.type("Tango")
    w.key("Return")
    wait_for(lambda: os.path.exists(os.path.join(v, "Tango.md")))
    if os.path.exists(os.path.join(v, "Target.md")) or not os.path.exists(os.path.join(v, "Tango.md")):
        failures.append("the tree menu's Rename didn't rename Target.md to Tango.md")
    links_are(v, {"Alpha.md": ["[[Tango]]", "[[Tango|the target]]"], "Beta.md": ["[link](Tango.md)", "![[Tango]]"]},
              failures, "after the tree's rename")

    # The Rename note command from the palette, on the note in front (Tango, still the last row).
    target = fixture_rows(w)[-1]
    w.click(ROW_X, target, pause=0.8)
    # The palette's list opens under the search box; the command list once ">" is typed.
    below_search = (w.width // 2 - 200, 40, w.width // 2 + 200, 120)
    before = w.region(*below_search)
    w.click(w.width // 2, 20, pause=0.2)
    w.wait_for_change(below_search, before)
    time.sleep(0.3)
    w.type(">Rename note")
    time.sleep(0.6)
    row = row_box(target)
    before = w.region(*row)
    w.key("Return")
    w.wait_for_change(row, before)
    time.sleep(0.3)
    w.type("Topic")
    w.key("Return")
    wait_for(lambda: os.path.exists(os.path.join(v, "Topic.md")))
    if not os.path.exists(os.path.join(v, "Topic.md")):
        failures.append("the Rename note command didn't rename Tango.md to Topic.md")
    links_are(v, {"Alpha.md": ["[[Topic]]", "[[Topic|the target]]"], "Beta.md": ["[link](Topic.md)", "![[Topic]]"]},
              failures, "after the command's rename")

    # F2 on the note in front.
    target = fixture_rows(w)[-1]
    w.click(ROW_X, target, pause=0.8)
    row = row_box(target)
    before = w.region(*row)
    w.key("F2")
    w.wait_for_change(row, before)
    time.sleep(0.3)
    w.type("Topaz")
    w.key("Return")
    wait_for(lambda: os.path.exists(os.path.join(v, "Topaz.md")))
    if not os.path.exists(os.path.join(v, "Topaz.md")):
        failures.append("F2 didn't rename Topic.md to Topaz.md")
    links_are(v, {"Alpha.md": ["[[Topaz]]", "[[Topaz|the target]]"], "Beta.md": ["[link](Topaz.md)", "![[Topaz]]"]},
              failures, "after F2's rename")

    # The folder's own Rename: links that name a path through it follow. The folder is the first
    # row; it was open (the note restored at start lies in it) and stays open under its new name.
    folder = fixture_rows(w)[0]
    open_before = len(wd.tree_rows(settled_shot(w)))
    tree_menu(w, folder, FOLDER_MENU_RENAME, row_box(folder), failures)
    w.type("Later")
    w.key("Return")
    wait_for(lambda: os.path.exists(os.path.join(v, "Later", "Waiting.md")))
    if not os.path.exists(os.path.join(v, "Later", "Waiting.md")):
        failures.append("the folder's Rename didn't rename Inbox to Later")
    links_are(v, {"Alpha.md": ["[what waits](Later/Waiting.md)"]}, failures, "after the folder's rename")

    # "Move to…" from the tree's menu, into the folder. The folders it offers are the tree's,
    # which takes the renamed folder in with the scan the rename starts (scans rest 2 s apart).
    # By then the tree shows it under its new name, still open.
    time.sleep(2.5)
    shown = len(wd.tree_rows(settled_shot(w)))
    if shown != open_before:
        failures.append(f"the folder renamed in the tree didn't stay open: the tree shows {shown} rows, "
                        f"{open_before} before")
    target = fixture_rows(w)[-1]
    tree_menu(w, target, MENU_MOVE, (w.width // 2 - 200, 40, w.width // 2 + 200, 120), failures)
    w.type("Later")
    time.sleep(0.8)
    w.key("Return")
    wait_for(lambda: os.path.exists(os.path.join(v, "Later", "Topaz.md")))
    if not os.path.exists(os.path.join(v, "Later", "Topaz.md")) or os.path.exists(os.path.join(v, "Topaz.md")):
        failures.append("Move to… didn't move Topaz.md into Later")
    # Links by name still find it where it went; a Markdown link names its new place by a path.
    links_are(v, {"Alpha.md": ["[[Topaz]]"], "Beta.md": ["[link](Later/Topaz.md)", "![[Topaz]]"]}, failures,
              "after Move to…")

    # Dragging Beta (now the last top-level row) onto the folder, with the pointer off the rows
    # (no hover card) and the scan the move starts landed, which a busy machine may not have run yet.
    w.move(w.width // 2, 40)
    time.sleep(2.5)
    rows = fixture_rows(w)
    w.drag((ROW_X, rows[-1]), (ROW_X, rows[0]))
    wait_for(lambda: os.path.exists(os.path.join(v, "Later", "Beta.md")))
    if not os.path.exists(os.path.join(v, "Later", "Beta.md")) or os.path.exists(os.path.join(v, "Beta.md")):
        failures.append("dragging Beta onto Later didn't move it")
    links_are(v, {"Later/Beta.md": ["[link](Topaz.md)", "![[Topaz]]"]}, failures, "after the drag")


def pick_theme(w, png, failures):
    """Settings, Appearance, the Nord card: the window takes its colours."""
    w.click(178, 60, pause=1.0)
    w.click(264, 193, pause=0.8)
    before = w.shot()
    w.click(658, 425, pause=0.5)
    w.move(1000, 700)
    settings = os.path.join(w.config, "tavrik", "settings")
    if not wait_for(lambda: "dark_theme\tnord" in (read(settings) or "")):
        failures.append("picking Nord on the Appearance page wasn't kept in the settings")
    time.sleep(0.5)
    after = w.shot(png)
    pixel = lambda shot, x, y: shot[2][y][x * 3:x * 3 + 3]
    if pixel(before, 100, 600) == pixel(after, 100, 600):
        failures.append("the sidebar kept its colour after picking Nord")


# Every built-in icon's name, for an icon pack that replaces them all.
ICON_NAMES = """plus minus arrow-up arrow-down sun moon grip pin panel-right close chevron-right chevron-down
sidebar search new-note vault lock file folder folder-open new-folder rename trash copy link image attachment
list tag calendar number check clock reveal settings reset general appearance keyboard text width eye eye-off
caret info arrow-left arrow-right minimize maximize fit fit-out restore alert bell bell-off star star-on help
bulb quote plugin canvas align-left align-center align-right sort""".split()


def pick_icon_pack(w, png, failures):
    """An icon pack on disk is listed on the Appearance page; picking it redraws the title bar's
    icons with its pictures."""
    pack = os.path.join(w.config, "tavrik", "icons", "Blocks")
    os.makedirs(pack, exist_ok=True)
    for name in ICON_NAMES:
        with open(os.path.join(pack, name + ".svg"), "w", encoding="utf-8") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">'
                    '<rect x="3" y="3" width="18" height="18" fill="white"/></svg>')
    title_buttons = (915, 10, 1050, 30)
    before = w.region(*title_buttons)
    w.click(178, 60, pause=1.0)
    w.click(264, 193, pause=0.8)
    w.move(680, 500)
    for _ in range(8):
        w.click(680, 500, button=5, pause=0.05)
    time.sleep(0.6)
    # The ICONS row at the page's foot: "Built-in", then the packs found on disk.
    w.click(570, 405, pause=0.5)
    settings = os.path.join(w.config, "tavrik", "settings")
    if not wait_for(lambda: "icon_pack\tBlocks" in (read(settings) or "")):
        failures.append("picking the Blocks icon pack on the Appearance page wasn't kept in the settings")
    w.shot(png)
    w.click(964, 116, pause=0.8)
    if w.region(*title_buttons) == before:
        failures.append("the title bar's icons didn't change with the Blocks icon pack")


def pick_system_font(w, failures):
    """Settings, Editor, "Text font": the list holds the families installed on this computer;
    the one found by its name is kept in the settings."""
    w.click(178, 60, pause=1.0)
    w.click(247, 261, pause=0.8)  # "Editor"
    w.click(847, 264, pause=0.8)  # the "Text font" list
    w.type("dejavu sans")
    time.sleep(0.5)
    w.key("Return")
    settings = os.path.join(w.config, "tavrik", "settings")
    if not wait_for(lambda: "text_font\tDejaVu Sans\n" in (read(settings) or "")):
        failures.append("the Editor page's font list didn't offer DejaVu Sans, an installed family")
    w.click(964, 116, pause=0.5)  # the settings window's close button


def hover_card_shows_the_note(w, png, failures):
    """Resting on a link brings up its card with the linked note's text under the title."""
    x, y = 440, 295  # [[Ideas]] on Welcome
    # The card opens 20 points under the pointer and 24 to its left; its body starts under a
    # 44-point title row, within the 80 points a card without a body is tall.
    body = (x - 24 + 16, y + 20 + 50, x - 24 + 300, y + 20 + 76)
    before = w.region(*body)
    # The card with its shadow: once it closes, the note under it looks as it did.
    card = (x - 40, y + 10, x - 24 + 480, y + 20 + 190)
    under = w.region(*card)
    w.move(x, y)
    if not w.wait_for_change(body, before, 4.0):
        failures.append("resting on a link brought up no card")
        return
    time.sleep(0.5)
    shot = w.shot(png)
    colours = {tuple(shot[2][yy][xx * 3:xx * 3 + 3]) for yy in range(body[1], body[3], 2) for xx in range(body[0], body[2], 2)}
    if len(colours) < 8:
        failures.append(f"the link's card shows no text of the note it names ({len(colours)} colours)")
    w.move(1000, 700)
    if not wait_for(lambda: w.region(*card) == under, 4.0):
        w.shot(png.replace(".png", "_closed.png"))
        failures.append("the link's card, closed, left pixels other than the note's where it was")


def follow_demo_links(w, failures):
    """The demo's links open the notes they name; none makes a new note."""
    names = sorted(os.listdir(w.vault))
    w.click(440, 295, pause=1.0, mods=("Control_L",))  # [[Ideas]] on Welcome
    w.click(686, 190, pause=1.0, mods=("Control_L",))  # [[Welcome]] on Ideas
    time.sleep(0.5)
    added = sorted(set(os.listdir(w.vault)) - set(names) - {".tavrik"})
    if added:
        failures.append(f"following the demo's links made new notes: {added}")
    return added


def follow_a_missing_link(w, png, failures):
    """A link to a note that isn't there makes it, each part of its path a clean name: a
    doubled "/" adds no empty folder."""
    w.click(80, 158, pause=0.8)  # Welcome in the sidebar
    w.click(600, 400, pause=0.4)
    w.key("End", mods=("Control_L",))
    w.key("Return")
    w.type("[[Trips//Plan]]")
    # The link is clicked once the note has it: the autosave wrote it, a second after the
    # frame that took the last key drew it.
    welcome = os.path.join(w.vault, "Welcome.md")
    if not wait_for(lambda: "[[Trips//Plan]]" in (read(welcome) or ""), wd.scaled(8.0)):
        w.shot(os.path.join(png, "wiring_missing_link.png"))
        failures.append(f"the typed link never reached Welcome.md: {read(welcome)!r}")
        return
    w.click(390, 636, pause=0.2, mods=("Control_L",))
    made = os.path.join(w.vault, "Trips", "Plan.md")
    if not wait_for(lambda: os.path.isfile(made), wd.scaled(5.0)):
        w.shot(os.path.join(png, "wiring_missing_link.png"))
        failures.append(f"following [[Trips//Plan]] made no Trips/Plan.md: {sorted(os.listdir(w.vault))}")


def fixture_window(disp, name, tavrik, fixture, png_folder, work, windows, failures):
    vault = os.path.join(work, "vault")
    shutil.copytree(fixture, vault, symlinks=True)
    w = Window(disp, name, tavrik, vault, os.path.join(work, "one"))
    windows.append(w)
    title_buttons_differ(w, failures)
    window_has_its_icon(w, failures)
    undo_after_autosave(w, failures)
    rename_and_move(w, failures)
    pick_theme(w, os.path.join(png_folder, "wiring_theme.png"), failures)
    w.click(964, 116, pause=0.5)  # the settings window's close button
    pick_icon_pack(w, os.path.join(png_folder, "wiring_icon_pack.png"), failures)
    pick_system_font(w, failures)
    problem = w.close()
    if problem:
        failures.append("the fixture's window: " + problem)


def demo_window(disp, name, tavrik, demo, png_folder, work, windows, failures):
    demo_vault = os.path.join(work, "demo")
    shutil.copytree(demo, demo_vault, symlinks=True, ignore=shutil.ignore_patterns(".tavrik"))
    d = Window(disp, name, tavrik, demo_vault, os.path.join(work, "two"))
    windows.append(d)
    d.shot(os.path.join(png_folder, "wiring_demo.png"))
    hover_card_shows_the_note(d, os.path.join(png_folder, "wiring_hover_card.png"), failures)
    follow_demo_links(d, failures)
    follow_a_missing_link(d, png_folder, failures)
    problem = d.close()
    if problem:
        failures.append("the demo's window: " + problem)
    workspace = read(os.path.join(demo_vault, ".tavrik", "workspace")) or ""
    for note in ("Welcome.md", "Ideas.md"):
        if note not in workspace:
            failures.append(f"the demo's tabs don't hold {note}: {workspace!r}")


def main():
    if len(sys.argv) not in (5, 6) or (len(sys.argv) == 6 and sys.argv[5] not in ("fixture", "demo")):
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, demo, png_folder = sys.argv[1:5]
    parts = {sys.argv[5]} if len(sys.argv) == 6 else {"fixture", "demo"}
    failures = []
    work = tempfile.mkdtemp(prefix="tavrik-wiring-")
    xvfb = None
    windows = []
    try:
        xvfb, name, disp = wd.start_xvfb()
        if "fixture" in parts:
            fixture_window(disp, name, tavrik, fixture, png_folder, work, windows, failures)
        if "demo" in parts:
            demo_window(disp, name, tavrik, demo, png_folder, work, windows, failures)
    except RuntimeError as e:
        failures.append(str(e))
    finally:
        for w in windows:
            w.kill()
        if xvfb:
            wd.virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)
        for f in failures:
            print(f"journey_wiring: {f}", file=sys.stderr)
    if not failures:
        print("journey_wiring: renamed, moved, undone, themed, followed the demo's links and made a linked note")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
