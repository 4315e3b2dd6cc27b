#!/usr/bin/env python3
"""Hostile and honest clients against a live hand-over listener, and real second starts.

instance_clients.py INSTANCE_PROBE TAVRIK
"""

import json
import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

PROBE, TAVRIK = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


class Probe:
    def __init__(self, home, *extra):
        self.home = home
        self.proc = subprocess.Popen([PROBE, home, *extra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline().strip()
        if first != "ready":
            raise SystemExit("probe did not start: " + first)
        port, token = open(os.path.join(home, "instance")).read().split()
        self.port, self.token = int(port), token

    def next_request(self, wait=5.0):
        ready, _, _ = select.select([self.proc.stdout], [], [], wait)
        if not ready:
            return None
        line = self.proc.stdout.readline()
        return json.loads(line) if line else None

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def request(token, folder, args, first="tavrik-launched 1"):
    lines = [first, token, escape(folder), str(len(args))] + [escape(a) for a in args]
    return ("\n".join(lines) + "\n").encode()


def exchange(port, data, timeout=5.0):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass
        answer = b""
        try:
            while not answer.endswith(b"\n") and len(answer) < 16:
                chunk = s.recv(16)
                if not chunk:
                    break
                answer += chunk
        except (ConnectionResetError, socket.timeout):
            pass
        return answer


def non_loopback_address():
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.255.255.255", 1))
            address = s.getsockname()[0]
            if not address.startswith("127."):
                return address
    except OSError:
        pass
    return None


def hostile(probe):
    p, t = probe.port, probe.token
    check(exchange(p, request(t, "/f", ["a"], first="tavrik-launched 2")) == b"no\n", "a wrong protocol line is refused")
    wrong_last = t[:-1] + ("0" if t[-1] != "0" else "1")
    check(exchange(p, request(wrong_last, "/f", ["a"])) == b"no\n", "a token wrong in its last character is refused")
    check(exchange(p, request(t + "0", "/f", ["a"])) == b"no\n", "a token with one extra character is refused")
    check(exchange(p, request(t, "/f", ["x"] * 257)) == b"no\n", "257 arguments are refused")
    check(exchange(p, request(t, "/f", [])) == b"ok\n", "a count of 0 is taken")
    check(probe.next_request() == {"folder": "/f", "args": []}, "... with no arguments")
    plus = request(t, "/f", ["a"]).replace(b"\n1\na\n", b"\n+1\na\n")
    check(exchange(p, plus) == b"ok\n", "a count with a leading + is taken")
    check(probe.next_request() == {"folder": "/f", "args": ["a"]}, "... and read as its number")
    check(exchange(p, request(t, "/f", ["a"]).replace(b"\n1\na\n", b"\n-1\na\n")) == b"no\n",
          "a negative count is refused")
    # A client that connects and closes at once is answered (or not) and the listener goes on.
    socket.create_connection(("127.0.0.1", p), timeout=5).close()
    check(exchange(p, request(t, "/f", ["x"] * 256)) == b"ok\n", "256 arguments are taken")
    got = probe.next_request()
    check(got is not None and len(got["args"]) == 256, "the 256 arguments arrive")

    # Exactly 65,536 bytes pass; one more is refused.
    base = request(t, "/f", [""])
    exact = request(t, "/f", ["y" * (65536 - len(base))])
    check(len(exact) == 65536 and exchange(p, exact) == b"ok\n", "a request of 65,536 bytes is taken")
    got = probe.next_request()
    check(got is not None and len(got["args"][0]) == 65536 - len(base), "the 65,536-byte request arrives whole")
    over = request(t, "/f", ["y" * (65537 - len(base))])
    check(len(over) == 65537 and exchange(p, over) == b"no\n", "a request of 65,537 bytes is refused")

    # A client that sends its first line and stalls is answered "no" two seconds after it was
    # accepted; a good client queued behind it is served next.
    staller = socket.create_connection(("127.0.0.1", p), timeout=10)
    staller.sendall(b"tavrik-launched 1\n")
    started = time.monotonic()
    good = {}

    def good_client():
        time.sleep(0.2)
        good["answer"] = exchange(p, request(t, "/behind", ["queued"]), timeout=10)
        good["at"] = time.monotonic() - started

    thread = threading.Thread(target=good_client)
    thread.start()
    stalled_answer = staller.recv(16)
    stalled_after = time.monotonic() - started
    staller.close()
    thread.join()
    check(stalled_answer == b"no\n", "a stalling client is answered no")
    check(1.8 <= stalled_after <= 3.5, "... after about 2 seconds (%.2f s)" % stalled_after)
    check(good.get("answer") == b"ok\n" and good["at"] >= 1.8, "the client behind it is served next")
    got = probe.next_request()
    check(got == {"folder": "/behind", "args": ["queued"]}, "and its launch arrives")

    # Escaping: line feeds, carriage returns and backslashes arrive unchanged.
    folder = "C:\\Notes\\new\nline"
    args = ["a\nb", "c\rd", "\\", "\\n", "end\\", "", "ü ✓"]
    check(exchange(p, request(t, folder, args)) == b"ok\n", "an escaped request is taken")
    got = probe.next_request()
    check(got == {"folder": folder, "args": args}, "it arrives unchanged")
    # CR LF line endings are read as line ends too.
    crlf = request(t, "/f", ["a"]).replace(b"\n", b"\r\n")
    check(exchange(p, crlf) == b"ok\n", "CR LF line ends are taken")
    check(probe.next_request() == {"folder": "/f", "args": ["a"]}, "and read without the CR")

    address = non_loopback_address()
    if address is None:
        print("note: this machine has no non-loopback address to try")
    else:
        try:
            with socket.create_connection((address, p), timeout=2):
                refused = False
        except OSError:
            refused = True
        check(refused, "a connection to %s (not loopback) is refused" % address)


def second_starts(root):
    env = dict(os.environ, APPDATA=root, HOME=root)
    env.pop("TAVRIK_DEV", None)
    plain = Probe(os.path.join(root, "tavrik"))
    lab = Probe(os.path.join(root, "tavrik-lab"))
    work = os.path.join(root, "somewhere")
    os.makedirs(work)
    second = subprocess.run([TAVRIK, "my vault", "--dev"], cwd=work, env=env, capture_output=True, timeout=60)
    check(second.returncode == 0 and second.stdout == b"" and second.stderr == b"",
          "a second start ends with 0, silently (%d, %r)" % (second.returncode, second.stderr[-200:]))
    check(plain.next_request() == {"folder": work, "args": ["my vault", "--dev"]},
          "the first receives its folder and arguments in order")
    third = subprocess.run([TAVRIK, "--multi=lab", "other"], cwd=work, env=env, capture_output=True, timeout=60)
    check(third.returncode == 0, "a --multi=lab start hands over too")
    check(lab.next_request() == {"folder": work, "args": ["--multi=lab", "other"]},
          "to the lab instance, whose lock is its own")
    check(plain.next_request(wait=0.5) is None, "and not to the plain one")
    plain.close()
    lab.close()


with tempfile.TemporaryDirectory() as root:
    probe = Probe(os.path.join(root, "home"))
    try:
        hostile(probe)
    finally:
        probe.close()
with tempfile.TemporaryDirectory() as root:
    second_starts(root)


def receiver_gone(root):
    """Once the window has let go of the hand-over channel, no launch is answered "ok": it is
    answered "no", or the listener has ended and the connection is refused."""
    probe = Probe(os.path.join(root, "home"), "drop-after-one")
    try:
        p, t = probe.port, probe.token
        check(exchange(p, request(t, "/f", ["first"])) == b"ok\n", "a launch is taken while the window listens")
        check(probe.next_request() == {"folder": "/f", "args": ["first"]}, "and arrives")
        line = probe.proc.stdout.readline().strip()
        check(line == "dropped", "the probe let go of the receiver")
        try:
            answer = exchange(p, request(t, "/f", ["second"]), timeout=5)
        except OSError:
            answer = b""
        check(answer in (b"no\n", b""), "a launch after that is not taken (got %r)" % answer)
    finally:
        probe.close()


with tempfile.TemporaryDirectory() as root:
    receiver_gone(root)

if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("all passed")
