#!/usr/bin/python3
"""Times a program of another maker from its start to its first window painted, on the X
display named by DISPLAY, the way bench/run-all sets a peer beside our start-up.

  peer_window.py NAME [--timeout S] -- COMMAND [ARG ...]

A program of another maker has no hook of ours, so its window is watched from outside: the
root window's structure events tell when a top-level window is created and mapped, and the
X server's DAMAGE extension tells when the program first draws into it. The clock starts just
before the program is started and stops at the first drawing into a mapped top-level window
(not an override-redirect one: menus, tool tips). The program is then ended (its whole process
group) and waited for, so that the next start has the machine to itself.

Prints a human line and `@figure<TAB>startup.peer.NAME<TAB>ms<TAB>ms`. Needs python3-xlib
(Debian's Python: /usr/bin/python3). Exit code 1 when no window was painted in time.
"""

from __future__ import annotations

import argparse
import os
import select
import signal
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import damage


def end(child: subprocess.Popen) -> None:
    for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 10)):
        try:
            os.killpg(child.pid, sig)
        except ProcessLookupError:
            break
        try:
            child.wait(wait)
            break
        except subprocess.TimeoutExpired:
            continue


def first_window_painted(command: list[str], timeout: float) -> tuple[float | None, str]:
    """Milliseconds from the start of `command` to the first drawing into a mapped top-level
    window of the display, and the window's size; None when none came within `timeout`."""
    screen = display.Display()
    if not screen.has_extension("DAMAGE"):
        raise SystemExit("peer_window: the X server has no DAMAGE extension")
    screen.damage_query_version()
    # A window gone before its damage was made is no error of the measure.
    screen.set_error_handler(lambda *_: None)
    root = screen.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    screen.sync()
    damage_event = screen.extension_event.DamageNotify
    watched: dict[int, object] = {}  # window id -> its damage
    mapped: set[int] = set()

    start = time.monotonic_ns()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if screen.pending_events() == 0:
                ready, _, _ = select.select([screen.fileno()], [], [], 0.05)
                if not ready:
                    if child.poll() is not None:
                        return None, f"the program ended with code {child.returncode}"
                    continue
            event = screen.next_event()
            now = time.monotonic_ns()
            if event.type == X.CreateNotify:
                if event.parent == root and not event.override:
                    # Watched from its creation: a program may draw right after mapping.
                    watched[event.window.id] = event.window.damage_create(
                        damage.DamageReportNonEmpty)
                    screen.flush()
            elif event.type == X.MapNotify:
                if event.window.id in watched:
                    mapped.add(event.window.id)
            elif event.type == X.DestroyNotify:
                watched.pop(event.window.id, None)
                mapped.discard(event.window.id)
            elif event.type == damage_event:
                window = event.drawable.id
                if window in mapped:
                    size = f"{event.drawable_geometry.width}x{event.drawable_geometry.height}"
                    return (now - start) / 1e6, size
                if window in watched:
                    # Drawn before it was shown: watch for the next drawing.
                    screen.damage_subtract(watched[window])
                    screen.flush()
        return None, f"no window painted within {timeout:.0f} s"
    finally:
        end(child)
        screen.close()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("name", help="the figure's name: startup.peer.NAME")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    painted, detail = first_window_painted(command, args.timeout)
    if painted is None:
        print(f"{args.name}: {detail}", file=sys.stderr)
        return 1
    print(f"{args.name} first window painted after {painted:8.1f} ms ({detail})")
    print(f"@figure\tstartup.peer.{args.name}\t{painted:.3f}\tms", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
