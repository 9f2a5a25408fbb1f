"""A private X display and the real pointer and keyboard on it, for the end-to-end journey.

Everything here waits by polling with a time limit: a step that does not happen fails with a
message naming what was awaited, never hangs.
"""

import ctypes
import os
import random
import select
import shutil
import signal
import subprocess
import time


DOUBLE_CLICK_SECONDS = 0.6  # above the toolkit's double-click interval


class StepFailed(Exception):
    pass


def wait_until(what, probe, timeout=20.0, interval=0.1):
    """Calls probe() until it returns something true; returns that, or fails naming `what` (a
    text, or a function giving one at the time of failure)."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except (subprocess.CalledProcessError, OSError, ValueError) as e:
            last_error = e
        if time.monotonic() > deadline:
            extra = f" (last error: {last_error})" if last_error else ""
            what = what() if callable(what) else what
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}{extra}")
        time.sleep(interval)


def stop_process(proc, grace=3.0):
    """Ends a process started in its own session, with everything it started."""
    if proc is None or proc.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            return
        try:
            proc.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


class Window:
    def __init__(self, wid, name, x, y, w, h):
        self.id, self.name, self.x, self.y, self.w, self.h = wid, name, x, y, w, h

    def at(self, twips_x, twips_y):
        """Screen point of a place given in twips from the window's top left corner."""
        return self.x + round(twips_x / 15), self.y + round(twips_y / 15)

    def centre_of(self, left, top, width, height):
        """Screen point of the middle of a control placed at (left, top, width, height) twips."""
        return self.at(left + width / 2, top + height / 2)

    def __repr__(self):
        return f"window {self.id} {self.name!r} at {self.x},{self.y} size {self.w}x{self.h}"


class XSession:
    """One Xvfb server; the xdotool and import calls of the journey go to it."""

    def __init__(self, width=1280, height=1024, log=None):
        self.size = (width, height)
        self.log = log
        self._last_click = 0.0
        self.server = None
        self.display = None
        self._x11 = None

    def start(self, attempts=5):
        """Starts a server on a free display and waits until it answers. The number is drawn
        from a range that desktops and other test runs leave alone; a number taken meanwhile by
        another server makes the try fail, and the next try draws another."""
        for attempt in range(1, attempts + 1):
            self._start_server(random.randrange(300, 900))
            if self.display and self.server and self._answers():
                return
            self.stop()
        raise StepFailed(f"Xvfb did not start in {attempts} tries (see {self.log})")

    def _start_server(self, number):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            self.display = None
            return
        read_end, write_end = os.pipe()
        output = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.server = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=output, stderr=output, start_new_session=True)
        os.close(write_end)
        if self.log:
            output.close()
        # The server writes the number and then a line end, separately: read both before
        # closing, or the second write fails and ends the server.
        text = b""
        deadline = time.monotonic() + 20
        while b"\n" not in text and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 32) if ready else b""
            if not chunk:
                break
            text += chunk
        os.close(read_end)
        number = text.decode().strip()
        self.display = f":{number}" if number.isdigit() else None

    def _answers(self):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if self.server.poll() is not None:
                return False
            size = self.run("xdotool", "getdisplaygeometry", check=False).split()
            if size == [str(self.size[0]), str(self.size[1])]:
                time.sleep(0.3)  # still the same server a moment later
                return self.server.poll() is None
            time.sleep(0.1)
        return False

    def stop(self):
        stop_process(self.server)
        self.server = None

    def env(self):
        return {"DISPLAY": self.display}

    def run(self, *args, check=True, timeout=10):
        env = dict(os.environ, DISPLAY=self.display)
        result = subprocess.run(list(args), env=env, capture_output=True, text=True,
                                timeout=timeout, check=False)
        if check and result.returncode != 0:
            raise subprocess.CalledProcessError(result.returncode, args, result.stdout,
                                                result.stderr)
        return result.stdout

    # --- windows ------------------------------------------------------------------------------

    def windows(self):
        """The shown top-level windows of the program (those with a name, even a blank one)."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", "", check=False)
        found = []
        for wid in out.split():
            try:
                name = self.run("xdotool", "getwindowname", wid).rstrip("\n")
                geometry = self.run("xdotool", "getwindowgeometry", "--shell", wid)
            except subprocess.CalledProcessError:
                continue  # gone meanwhile
            values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            w, h = int(values["WIDTH"]), int(values["HEIGHT"])
            if (w, h) == self.size and name == "":
                continue  # the server's own full-screen window
            found.append(Window(int(wid), name, int(values["X"]), int(values["Y"]), w, h))
        return found

    def describe_windows(self):
        return "; ".join(repr(w) for w in self.windows()) or "no window shown"

    def find(self, name):
        """The shown window whose name is exactly `name`, or None."""
        for window in self.windows():
            if window.name == name:
                return window
        return None

    def wait_window(self, name, timeout=20.0):
        return wait_until(lambda: f'the window "{name}" (shown: {self.describe_windows()})',
                          lambda: self.find(name), timeout)

    def wait_gone(self, window, timeout=20.0):
        def gone():
            return all(w.id != window.id for w in self.windows())
        wait_until(f'the window "{window.name}" to close', gone, timeout)

    # --- pointer and keys ---------------------------------------------------------------------

    def click(self, point, button=1, repeat=1):
        # Two single clicks close together would be read as a double click: leave the time
        # between them that a hand does.
        since = time.monotonic() - self._last_click
        if since < DOUBLE_CLICK_SECONDS:
            time.sleep(DOUBLE_CLICK_SECONDS - since)
        self.move(point)
        if repeat == 1:
            self.run("xdotool", "click", str(button))
        else:
            self.run("xdotool", "click", "--repeat", str(repeat), "--delay", "60", str(button))
        self._last_click = time.monotonic()

    def move(self, point):
        # Not "--sync": it waits for ever when the pointer is there already.
        x, y = str(point[0]), str(point[1])
        self.run("xdotool", "mousemove", x, y)

        def arrived():
            where = self.run("xdotool", "getmouselocation", "--shell")
            values = dict(line.split("=", 1) for line in where.split() if "=" in line)
            return values.get("X") == x and values.get("Y") == y
        wait_until(f"the pointer to reach {x},{y}", arrived, timeout=5, interval=0.02)

    def drag(self, start, end, steps=12):
        """Presses at start, moves to end in small steps (as a hand does) and releases there.
        The pauses let the toolkit start its drag and follow the pointer over the target."""
        self.move(start)
        time.sleep(0.3)
        self.run("xdotool", "mousedown", "1")
        time.sleep(0.2)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.run("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.08)
        time.sleep(0.5)
        self.run("xdotool", "mouseup", "1")
        self._last_click = time.monotonic()

    def focus(self, window):
        """Gives the keyboard to a window, as the user's click on it would."""
        self.run("xdotool", "windowfocus", "--sync", str(window.id), check=False)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "40", text)

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "60", *keys)

    def close(self, window):
        """Asks a window to close, as its title bar's close box does (there is no window
        manager on this display to draw one)."""
        x11 = self._xlib()
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise StepFailed(f"cannot open the display {self.display}")
        try:
            protocols = x11.XInternAtom(dpy, b"WM_PROTOCOLS", False)
            delete = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", False)
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window.id
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data[0] = delete
            event.xclient.data[1] = 0  # CurrentTime
            x11.XSendEvent(dpy, window.id, False, 0, ctypes.byref(event))
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)

    def _xlib(self):
        if self._x11 is None:
            x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XInternAtom.restype = ctypes.c_ulong
            x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_long, ctypes.c_void_p]
            x11.XFlush.argtypes = [ctypes.c_void_p]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            self._x11 = x11
        return self._x11

    # --- pictures -----------------------------------------------------------------------------

    def screenshot(self, path, window=None):
        target = str(window.id) if window is not None else "root"
        self.run("import", "-window", target, path, timeout=20)

    def pixels(self, window):
        """The window's picture as (width, height, rgb bytes)."""
        env = dict(os.environ, DISPLAY=self.display)
        data = subprocess.run(["import", "-window", str(window.id), "-depth", "8", "ppm:-"],
                              env=env, capture_output=True, timeout=20, check=True).stdout
        return Picture.from_ppm(data)


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        # P6 <w> <h> <max>\n<bytes>
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit PPM picture")
        width, height = int(fields[1]), int(fields[2])
        return Picture(width, height, data[pos + 1:pos + 1 + width * height * 3])

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def region(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            i = (y * self.width + left) * 3
            rows.append(self.rgb[i:i + width * 3])
        return b"".join(rows)


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


def missing_tools():
    return [tool for tool in ("Xvfb", "xdotool", "import", "sqlite3") if shutil.which(tool) is None]
