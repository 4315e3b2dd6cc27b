"""What the test drivers do with the servers they start: read the one line a server writes on a
pipe once it is ready, and stop it with SIGTERM so that it cleans up after itself."""
import os
import select
import signal
import subprocess
import time


def read_ready_line(read_end, proc, timeout):
    """The bytes up to the first newline the child writes on read_end ('' when it exits, closes
    the pipe or says nothing in time). Closes read_end."""
    line = b""
    deadline = time.monotonic() + timeout
    try:
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or proc.poll() is not None:
                break
            ready, _, _ = select.select([read_end], [], [], left)
            if not ready:
                break
            chunk = os.read(read_end, 256)
            if not chunk:
                break
            line += chunk
    finally:
        os.close(read_end)
    return line.strip().decode(errors="replace")


def terminate(proc):
    """SIGTERM, then SIGKILL after 10 s; nothing for a child that has already ended."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
