#!/usr/bin/env python3
"""The shipped activity programs as the main menu starts them: real executables on a private
X display, answered with the keyboard.

Each program is started with what its command line may hold: nothing, the bare name of a study
set that is not there, a study set of another course, the bare name of a good study set (looked
for in the temporary folder) and its whole path. A study set it cannot use is refused with a
message and exit status 2, writing nothing; a good one opens the activity's window, which runs
to its end by keys and writes one score row to the user database the study set names.

usage: activity_programs.py <build folder>
Exit status 0: passed; 1: failed; 77: skipped (no X server tools).
"""

import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey import PRODUCT, private_env  # noqa: E402
from xsession import StepFailed, XSession, missing_tools, stop_process, wait_until  # noqa: E402

SKIPPED = 77
HANDLE = "4242"

PROGRAMS = [
    # file, window name, keys for one phrase, keys that end the finished activity
    ("Flashcards.exe", "Flash cards", ["space", "1"], ["Return"]),
    ("ListeningQuiz.exe", "Listening quiz", ["1", "Return"], ["Return"]),
    # Write it: both phrases written wrong ("x", checked, on), then again in the second round.
    ("WriteIt.exe", "Write it", ["x", "Return", "Return", "x", "Return", "Return"], ["Return"]),
]


def tiny_wave(path):
    """A short silent WAVE file."""
    samples = b"\x00\x00" * 800
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" + struct.pack("<I", len(samples))
    with open(path, "wb") as f:
        f.write(header + samples)


class Run:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.activities = os.path.join(self.build, "program", "Activities")
        self.work = os.path.join(self.build, "e2e", "activity-programs-run")
        self.tmp = os.path.join(self.work, "tmp")
        self.users = os.path.join(self.work, "Users.dat")
        self.x = XSession(log=os.path.join(self.work, "xvfb.log"))

    def prepare(self):
        template = os.path.join(self.build, "program", "Lorvanta.tpl")
        for needed in [template] + [os.path.join(self.activities, p[0]) for p in PROGRAMS]:
            if not os.path.isfile(needed):
                raise StepFailed(f"{needed} is missing: build the program and the activities first")
        shutil.rmtree(self.work, ignore_errors=True)
        for name in ("home", "config", "data", "runtime", "tmp"):
            os.makedirs(os.path.join(self.work, name), mode=0o700)
        # The template has the user tables, empty: a user database as a first start makes it.
        shutil.copy(template, self.users)

    def study_set(self, name, program_code="lrvger"):
        lines = [HANDLE, program_code, PRODUCT, "English", "German", "Ana Test", " At Home", "2",
                 self.users] + ["EMPTY"] * 5 + [" 1 "]
        for n in (1, 2):
            sound = os.path.join(self.tmp, f"~lrv{HANDLE}{n}.wav")
            tiny_wave(sound)
            lines += [f'"Satz {n}"', f'"sentence {n}"', f'"phrase {n}"', f'"{sound}"']
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("utf-8"))
        return path

    def env(self):
        return private_env(self.build, self.x.display, self.work, self.tmp)

    def scores(self):
        result = subprocess.run(["sqlite3", "-batch", "-bail", self.users,
                                 "SELECT tName, tActivity, tSubject, textScore FROM tblscores"],
                                capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            raise StepFailed(f"sqlite3: {result.stderr.strip()}")
        return [line for line in result.stdout.splitlines() if line]

    def start(self, program, arguments):
        return subprocess.Popen([os.path.join(self.activities, program)] + arguments,
                                cwd=self.work, env=self.env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)

    def ended(self, proc, what):
        try:
            return proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            stop_process(proc)
            raise StepFailed(f"{what}: the program did not end")

    def refused(self, program, arguments, what):
        """The program shows a message; Enter answers it; the program ends with status 2."""
        before = {w.id for w in self.x.windows()}
        proc = self.start(program, arguments)
        try:
            box = wait_until(f"{what}: a message", lambda: [
                w for w in self.x.windows() if w.id not in before] or proc.poll() is not None)
            if proc.poll() is not None:
                raise StepFailed(f"{what}: ended with status {proc.returncode} and no message")
            # The box takes keys once it is drawn; a key that came too early is pressed again.
            for _ in range(4):
                time.sleep(0.5)
                self.x.focus(box[0])
                self.x.key("Return")
                try:
                    proc.wait(timeout=4)
                    break
                except subprocess.TimeoutExpired:
                    continue
            status = self.ended(proc, what)
        finally:
            stop_process(proc)
        if status != 2:
            raise StepFailed(f"{what}: exit status {status}, not 2")

    def runs(self, program, title, per_phrase, at_end, argument, what):
        """The window of the activity opens; keys take it to its end and close it."""
        proc = self.start(program, [argument])
        try:
            window = self.x.wait_window(f"{title} - {PRODUCT}")
            self.x.focus(window)
            time.sleep(0.3)
            for _ in range(2):
                self.x.key(*per_phrase)
            time.sleep(0.3)
            self.x.key(*at_end)
            status = self.ended(proc, what)
        finally:
            stop_process(proc)
        if status != 0:
            raise StepFailed(f"{what}: exit status {status}, not 0")

    def run(self):
        self.prepare()
        self.x.start()
        good = f"~lrv{HANDLE}.txt"
        self.study_set(good)
        self.study_set("foreign.txt", program_code="notacourse")
        expected = []
        for program, title, per_phrase, at_end in PROGRAMS:
            print(f"{program}: refused study sets", flush=True)
            before = len(self.scores())
            self.refused(program, [], f"{program} without a study set")
            self.refused(program, ["~lrv9999.txt"], f"{program} with a study set that is not there")
            self.refused(program, ["foreign.txt"], f"{program} with another course's study set")
            if len(self.scores()) != before:
                raise StepFailed(f"{program} wrote a score for a study set it refused")
            print(f"{program}: the bare name and the whole path", flush=True)
            self.runs(program, title, per_phrase, at_end, good, f"{program} with the bare name")
            self.runs(program, title, per_phrase, at_end, os.path.join(self.tmp, good),
                      f"{program} with the path")
            expected += [title] * 2
        rows = self.scores()
        activities = [row.split("|")[1] for row in rows]
        if activities != expected or not all(row.startswith("Ana Test|") for row in rows):
            raise StepFailed(f"score rows {rows}, expected one per run of {expected}")
        if not all(row.split("|")[2] == " At Home" for row in rows):
            raise StepFailed(f"score rows {rows} do not name the subject of the study set")
        flash = [row for row in rows if row.split("|")[1] == "Flash cards"]
        if any(row.split("|")[3] != "2/2" for row in flash):
            raise StepFailed(f"flash cards known at the first try: {flash}, expected 2/2")
        written = [row for row in rows if row.split("|")[1] == "Write it"]
        if any(row.split("|")[3] != "0/2" for row in written):
            raise StepFailed(f"phrases written right at the first try: {written}, expected 0/2")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 1
    missing = missing_tools()
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIPPED
    run = Run(sys.argv[1])
    try:
        run.run()
    except StepFailed as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        run.x.stop()
    shutil.rmtree(run.work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
