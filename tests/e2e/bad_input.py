#!/usr/bin/env python3
"""Bad input in one table, through the real program.

Each case prepares a fresh copy of the staged program folder with one damaged, foreign or hostile
file, folder or name (or a full disk, or a save cut off by a kill), starts the real program on a
private X display and answers what it shows with the keyboard, as a user would. Every case must
end without a crash and without a hang, show a message where something is wrong, and lose
nothing: the files are compared byte for byte or row for row before and after, and every user
database left is checked with PRAGMA integrity_check.

usage: bad_input.py <build folder> [--artefacts <folder>] [--only <case>]
Exit status 0: passed; 1: failed; 77: skipped (no X server tools).
"""

import argparse
import glob
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey import (LOGIN_BUTTON, MAIN_TREE, PROFILE_FIRST, PROFILE_OK,  # noqa: E402
                     PRODUCT, Journey, activity_button, copy_program)
from tree_rows import TreeRows  # noqa: E402
from xsession import StepFailed, missing_tools, stop_process, wait_until  # noqa: E402

SKIPPED = 77
PROFILE_CANCEL = (4125, 825, 1815, 320)
ALL_CASES_SECONDS = 420
SPLASH_SIZE = (315, 270)  # 4725 x 4050 twips
# Ending after a message about a damaged installation or data is an orderly end with status 1;
# a crash is a signal, or a sanitizer's report in the output.
ORDERLY_ENDS = (0, 1)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def fill(mount):
    """Fills the file system at `mount` to its last block with one file; returns its path."""
    filler = os.path.join(mount, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(fd, b"\x00" * 4096) > 0:
            pass
    except OSError:
        pass  # full
    finally:
        os.close(fd)
    return filler


class Run(Journey):
    """One case: a program folder of its own, the shared display."""

    def __init__(self, build, artefacts, x, case):
        super().__init__(build, artefacts, keep=False)
        self.x = x
        self.case = case
        self.work = os.path.join(self.build, "e2e", "bad-input-run", case)
        self.program_dir = os.path.join(self.work, "program")
        self.tmp = os.path.join(self.work, "tmp")
        self.messages = []

    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.artefacts, exist_ok=True)
        copy_program(os.path.join(self.build, "program"), self.program_dir)
        for name in ("home", "config", "data", "runtime", "tmp"):
            os.makedirs(os.path.join(self.work, name), mode=0o700)

    def start(self):
        self.log = open(os.path.join(self.artefacts, f"{self.case}.log"), "ab")
        self.ended = False
        self.start_program(append=True)

    def shot(self, name, window):
        self.x.screenshot(os.path.join(self.artefacts, f"{self.case}-{name}.png"), window)

    @property
    def users(self):
        return os.path.join(self.program_dir, "Users.dat")

    def login_name(self):
        return f"{self.cap[29]} {PRODUCT}"

    def answer_messages(self, until_login):
        """Answers every message window with Enter until the login window shows (True) or the
        program ends (False). The messages' names are kept; each is photographed."""
        while True:
            def next_thing():
                if self.program.poll() is not None:
                    return "ended"
                # The splash comes and goes by itself: it is no message.
                windows = [w for w in self.x.windows() if (w.w, w.h) != SPLASH_SIZE]
                for w in windows:
                    if w.name == self.login_name() and len(windows) == 1:
                        return w
                others = [w for w in windows if w.name != self.login_name()]
                return others[0] if others else None
            thing = wait_until(lambda: f"a message, the login window or the end of the program "
                                       f"(shown: {self.x.describe_windows()})",
                               next_thing, timeout=60)
            if thing == "ended":
                status = self.program.returncode
                self.ended = True
                if status not in ORDERLY_ENDS:
                    raise StepFailed(f"the program ended with status {status}")
                self.no_sanitizer_report()
                if until_login:
                    raise StepFailed(f"the program ended instead of showing the login window "
                                     f"(messages: {self.messages})")
                return False
            if thing.name == self.login_name():
                if not until_login:
                    raise StepFailed(f"the login window opened (messages: {self.messages})")
                return thing
            self.messages.append(thing.name)
            self.shot(f"message-{len(self.messages)}", thing)
            self.x.focus(thing)
            self.x.key("Return")
            self.x.wait_gone(thing, timeout=15)

    def no_sanitizer_report(self):
        self.log.flush()
        with open(os.path.join(self.artefacts, f"{self.case}.log"), "rb") as f:
            output = f.read().decode("utf-8", "replace")
        for sign in ("ERROR: AddressSanitizer", "runtime error:", "Segmentation"):
            self.expect(sign not in output, f'the program reported "{sign}"')

    def integrity(self, path):
        result = self.sql(path, "PRAGMA integrity_check")
        self.expect(result == "ok", f"{os.path.basename(path)} fails the integrity check: {result}")

    def profiles(self):
        return self.sql(self.users, "SELECT pkStudentID, tFirstname, tLastname FROM tblUsers "
                                    "ORDER BY rowid")

    def make_users(self, names):
        """Users.dat as the program makes it (a copy of the template) with these profiles."""
        shutil.copyfile(os.path.join(self.program_dir, "Lorvanta.tpl"), self.users)
        def quoted(text):
            return "'" + text.replace("'", "''") + "'"
        for first, last in names:
            self.sql(self.users, f"INSERT INTO tblUsers (tFirstname, tLastname, tPassword, nIcon) "
                                 f"VALUES ({quoted(first)}, {quoted(last)}, '', 1)")

    def no_leftovers(self):
        stray = [f for f in os.listdir(self.program_dir)
                 if f.endswith(("-journal", "-wal", ".partial", ".part"))]
        self.expect(not stray, f"half-written files left in the program folder: {stray}")
        left = os.listdir(self.tmp)
        self.expect(not left, f"files left in the temporary folder: {left}")


# --- the cases ----------------------------------------------------------------------------------
# Each: (name, what, prepare(run) -> memo, expectation, check(run, memo)).
# Expectation "message-end": a message, then the program ends; "message-login": one or more
# messages, then the login window; "login": the login window without a message.

def kept_aside(run, memo):
    """The unusable Users.dat is kept beside itself, byte for byte; none is left in its place."""
    run.expect(not os.path.exists(run.users), "the unusable Users.dat is still in its place")
    kept = glob.glob(os.path.join(run.program_dir, "Users.unreadable-*.dat"))
    run.expect(len(kept) == 1, f"kept copies of Users.dat: {kept}")
    run.expect(digest(kept[0]) == memo, "the kept Users.dat differs from the damaged one")
    run.no_leftovers()


def junk_users(run):
    with open(run.users, "wb") as f:
        f.write(b"These are not the profiles you are looking for.\n" * 200)
    return digest(run.users)


def truncated_users(run):
    run.make_users([("Anna", "Berg"), ("Ben", "Kurz")])
    size = os.path.getsize(run.users)
    with open(run.users, "r+b") as f:
        f.truncate(size * 2 // 3)
    return digest(run.users)


def foreign_users(run):
    subjects = os.path.join(run.program_dir, run.cap[10])
    shutil.copyfile(os.path.join(subjects, sorted(os.listdir(subjects))[0]), run.users)
    return digest(run.users)


def empty_users(run):
    open(run.users, "wb").close()
    return digest(run.users)


def folder_users(run):
    os.makedirs(run.users)
    with open(os.path.join(run.users, "inside.txt"), "w") as f:
        f.write("kept")
    return None


def folder_kept(run, memo):
    places = [run.users] + glob.glob(os.path.join(run.program_dir, "Users.unreadable-*.dat"))
    inside = [p for p in places if os.path.isfile(os.path.join(p, "inside.txt"))]
    run.expect(len(inside) == 1, f"the folder in the place of Users.dat was lost: {places}")
    run.no_leftovers()


def no_template(run):
    os.remove(os.path.join(run.program_dir, "Lorvanta.tpl"))
    return None


def nothing_made(run, memo):
    run.expect(not os.path.exists(run.users), "a Users.dat was made without a template")
    run.no_leftovers()


def junk_subject(run):
    path = os.path.join(run.program_dir, run.cap[10], "Aaa_broken.ger")
    with open(path, "wb") as f:
        f.write(b"\x00\x01 not a subject " * 300)
    run.make_users([("Anna", "Berg")])
    return {path: digest(path), run.users: digest(run.users)}


def odd_subject_name(run):
    folder = os.path.join(run.program_dir, run.cap[10]).encode()
    source = os.path.join(folder, sorted(os.listdir(folder))[0])
    path = os.path.join(folder, b"Caf\xe9_latin1.ger")  # a name that is not UTF-8
    shutil.copyfile(source, path)
    run.make_users([("Anna", "Berg")])
    return {path: digest(path), run.users: digest(run.users)}


def junk_virtual_file(run):
    path = os.path.join(run.program_dir, run.cap[11], "Broken.vger")
    with open(path, "wb") as f:
        f.write(b"SQLite format 3\x00" + b"\xff" * 5000)
    run.make_users([("Anna", "Berg")])
    return {path: digest(path), run.users: digest(run.users)}


ADMINISTRATOR_WITH_SQL = ("Robert'); DROP TABLE tblUsers;--", "O'Brien")


def hostile_names(run):
    """Profiles whose names are quotes, markup and SQL: shown, never interpreted."""
    run.make_users([ADMINISTRATOR_WITH_SQL, ("<b>Ana</b>", "%s%n")])
    return {run.users: digest(run.users)}


def log_in_as_administrator(run, names):
    """Enter logs in the selected entry, the administrator (no password): the main window's
    name carries the name exactly as stored. The close box then ends the program."""
    run.x.key("Return")
    main = run.x.wait_window(f"{PRODUCT}  [{names[0]} {names[1]}]")
    run.shot("main", main)
    end_with_close_box(run, main)


def click_broken_subject(run):
    """The junk subject (first in name order, whatever the course ships) says what is wrong when
    it is clicked, and the program goes on."""
    run.x.key("Return")
    main = run.x.wait_window(f"{PRODUCT}  [Anna Berg]")
    tree = TreeRows(run.x, main, MAIN_TREE, "the subject tree")
    tree.measure(selected_row=0)
    run.x.click(tree.point(0))
    wait_until("the installed subjects", lambda: tree.rows_shown() > 4, timeout=15)
    known = run.x.windows()
    run.x.click(tree.point(1, indent=1))
    message = wait_until(lambda: f"a message about the broken subject (shown: "
                                 f"{run.x.describe_windows()})",
                         lambda: [w for w in run.x.windows()
                                  if w.id not in {k.id for k in known}], timeout=20)[0]
    run.messages.append(message.name)
    run.shot("message-1", message)
    run.x.focus(message)
    run.x.key("Return")
    run.x.wait_gone(message)
    run.expect(run.program.poll() is None, "the program ended after the message")
    end_with_close_box(run, main)


def end_with_close_box(run, main):
    run.close_and_end(main, "its main window")
    run.no_sanitizer_report()


def unchanged(run, memo):
    for path, before in memo.items():
        run.expect(os.path.exists(path), f"{path!r} is gone")
        run.expect(digest(path) == before, f"{path!r} was changed")
    run.integrity(run.users)
    run.no_leftovers()


def junk_activity_cfg(run):
    path = os.path.join(run.program_dir, "Activities", "Flashcards.cfg")
    with open(path, "wb") as f:
        f.write(b"no pictures here" * 100)
    run.make_users([("Anna", "Berg")])
    return {path: digest(path), run.users: digest(run.users)}


def users_unchanged_end(run, memo):
    """An orderly end: every file as it was, the user database sound."""
    unchanged(run, memo)


AT_LOGIN = {
    "hostile-profile-names": lambda run: log_in_as_administrator(run, ADMINISTRATOR_WITH_SQL),
    "subject-not-a-database": click_broken_subject,
}

CASES = [
    ("users-not-a-database", "Users.dat is text", junk_users, "message-end", kept_aside),
    ("users-truncated", "Users.dat cut to two thirds", truncated_users, "message-end",
     kept_aside),
    ("users-foreign", "Users.dat is a subject file (another password)", foreign_users,
     "message-end", kept_aside),
    ("users-empty", "Users.dat is empty", empty_users, "message-end", kept_aside),
    ("users-folder", "a folder named Users.dat", folder_users, "message-end", folder_kept),
    ("no-template", "Lorvanta.tpl missing at the first start", no_template, "message-end",
     nothing_made),
    ("subject-not-a-database", "a subject file that is junk, clicked", junk_subject, "login",
     unchanged),
    ("subject-name-not-utf8", "a subject whose file name is not UTF-8", odd_subject_name,
     "message-login", unchanged),
    ("virtual-file-damaged", "a virtual subject file that is damaged", junk_virtual_file,
     "message-login", unchanged),
    ("activity-cfg-damaged", "an activity's picture database that is junk", junk_activity_cfg,
     "message-end", users_unchanged_end),
    ("hostile-profile-names", "profiles named with quotes, markup and SQL", hostile_names,
     "login", unchanged),
]


def run_case(build, artefacts, x, name, prepare, expectation, check):
    run = Run(build, artefacts, x, name)
    try:
        run.prepare()
        memo = prepare(run)
        run.start()
        if expectation == "message-end":
            run.answer_messages(until_login=False)
            run.expect(run.messages, "the program ended without a message")
        else:
            login = run.answer_messages(until_login=True)
            if expectation == "message-login":
                run.expect(run.messages, "no message before the login window")
            else:
                run.expect(not run.messages, f"unexpected messages: {run.messages}")
            run.shot("login", login)
            if name in AT_LOGIN:
                run.x.focus(login)  # as a click on it would
                AT_LOGIN[name](run)
            else:
                run.close_and_end(login, "the login window")
        check(run, memo)
        return f"messages: {run.messages}"
    finally:
        stop_process(run.program)
        if run.log:
            run.log.close()


# --- a full disk and a kill in the middle of a save ----------------------------------------------

def full_disk(build, artefacts, x, scenario):
    """The program folder on a small file system that is full. "first-start": Users.dat cannot
    be made. "save-profile": a new profile cannot be saved. Needs the right to mount a file
    system (skipped with a message otherwise)."""
    run = Run(build, artefacts, x, f"disk-full-{scenario}")
    mount = os.path.join(run.work, "disk")
    shutil.rmtree(run.work, ignore_errors=True)
    os.makedirs(mount)
    staged = os.path.join(build, "program")
    size_mb = os.path.getsize(os.path.join(staged, "lorvanta")) // 2**20 + 8
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_mb}m", "tmpfs", mount],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return f"skipped: no small file system can be mounted here ({result.stderr.strip()})"
    try:
        run.program_dir = os.path.join(mount, "program")
        os.makedirs(run.program_dir)
        for name in ("lorvanta", "Lorvanta.tpl", "custom.tpl"):
            shutil.copy2(os.path.join(staged, name), run.program_dir)
        shutil.copytree(os.path.join(staged, run.cap[11]),
                        os.path.join(run.program_dir, run.cap[11]))
        os.makedirs(os.path.join(run.program_dir, run.cap[10]))
        os.makedirs(os.path.join(run.program_dir, "Activities"))
        for name in ("home", "config", "data", "runtime", "tmp"):
            os.makedirs(os.path.join(run.work, name), mode=0o700)
        if scenario == "save-profile":
            run.make_users([("Anna", "Berg")])
            profiles_before = run.profiles()
        filler = fill(mount)
        before = digest(filler)
        run.start()
        if scenario == "first-start":
            run.answer_messages(until_login=False)
            run.expect(run.messages, "the program ended without a message")
            run.expect(not os.path.exists(run.users), "a Users.dat was left on the full disk")
        else:
            login = run.answer_messages(until_login=True)
            run.x.click(login.centre_of(*LOGIN_BUTTON[1]))
            profile = run.x.wait_window(run.cap[30])
            run.x.click(profile.centre_of(*PROFILE_FIRST))
            run.x.type("Carla")
            run.x.key("Tab")
            run.x.type("Lenz")
            known = run.x.windows()
            run.x.click(profile.centre_of(*PROFILE_OK))
            message = wait_until(lambda: f"a message that the profile was not saved (shown: "
                                         f"{run.x.describe_windows()})",
                                 lambda: [w for w in run.x.windows()
                                          if w.id not in {k.id for k in known}], timeout=20)[0]
            run.messages.append(message.name)
            run.shot("message-1", message)
            run.x.focus(message)
            run.x.key("Return")
            run.x.wait_gone(message)
            run.expect(run.x.find(run.cap[30]) is not None,
                       "the profile window closed although the profile was not saved")
            run.x.click(profile.centre_of(*PROFILE_CANCEL))
            run.x.wait_gone(profile)
            run.close_and_end(login, "the login window")
            run.integrity(run.users)
            run.expect(run.profiles() == profiles_before,
                       f"the profiles changed: {run.profiles()!r}")
        run.expect(digest(filler) == before, "the other file on the disk was changed")
        run.no_leftovers()
        return f"messages: {run.messages}"
    finally:
        stop_process(run.program)
        if run.log:
            run.log.close()
        subprocess.run(["umount", "-l", mount], capture_output=True)


def full_temporary_folder(build, artefacts, x):
    """TMPDIR on a small file system that is full: hearing a phrase and starting an activity
    both write there. Each says so; nothing half-written is left; the program goes on."""
    run = Run(build, artefacts, x, "tmp-full")
    run.prepare()
    mount = run.tmp
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return f"skipped: no small file system can be mounted here ({result.stderr.strip()})"
    try:
        run.make_users([("Anna", "Berg")])
        filler = fill(mount)
        before = digest(filler)
        run.start()
        login = run.answer_messages(until_login=True)
        run.x.focus(login)
        run.x.key("Return")  # the only profile, no password
        main = run.x.wait_window(f"{PRODUCT}  [Anna Berg]")
        tree = TreeRows(run.x, main, MAIN_TREE, "the subject tree")
        tree.measure(selected_row=0)
        run.x.click(tree.point(0))
        run.x.click(tree.point(1, indent=1))
        run.x.key("Right")
        wait_until("the first subject's phrases", lambda: tree.rows_shown() > 6, timeout=15)

        def expect_message(what):
            known = [main]
            message = wait_until(lambda: f"a message: {what} (shown: "
                                         f"{run.x.describe_windows()})",
                                 lambda: [w for w in run.x.windows()
                                          if w.id not in {k.id for k in known}
                                          and w.name.strip()], timeout=20)[0]
            run.messages.append(message.name)
            run.shot(f"message-{len(run.messages)}", message)
            run.x.focus(message)
            run.x.key("Return")
            run.x.wait_gone(message)
            run.expect(run.program.poll() is None, f"the program ended after: {what}")

        run.x.click(tree.point(2, indent=2), repeat=2)
        expect_message("the phrase cannot be heard")
        run.x.click(tree.point(1, indent=1))
        run.x.click(main.centre_of(*activity_button(0)))
        expect_message("the activity cannot be given its phrases")
        # A file system's root is shared by all users, so the program works in a folder of its
        # user's own inside it: look for files at any depth.
        stray = sorted(os.path.relpath(os.path.join(folder, name), mount)
                       for folder, _, names in os.walk(mount) for name in names)
        stray.remove("filler")
        run.expect(not stray, f"half-written files in the full temporary folder: {stray}")
        run.expect(digest(filler) == before, "the other file in the temporary folder changed")
        end_with_close_box(run, main)
        run.integrity(run.users)
        return f"messages: {run.messages}"
    finally:
        stop_process(run.program)
        if run.log:
            run.log.close()
        subprocess.run(["umount", "-l", mount], capture_output=True)


def killed_save(build, artefacts, x, delays=(0.0, 0.002, 0.005, 0.02, 0.1)):
    """A new profile's OK clicked and the program killed a moment later, at a few moments: the
    program starts again on what is left (rolling back a save cut off in the middle), and
    Users.dat is sound and holds the profiles before and the new one whole or not at all."""
    outcomes = []
    for i, delay in enumerate(delays):
        run = Run(build, artefacts, x, f"killed-save-{i + 1}")
        try:
            run.prepare()
            run.make_users([("Anna", "Berg")])
            before = run.profiles()
            run.start()
            login = run.answer_messages(until_login=True)
            run.x.click(login.centre_of(*LOGIN_BUTTON[1]))
            profile = run.x.wait_window(run.cap[30])
            run.x.click(profile.centre_of(*PROFILE_FIRST))
            run.x.type("Carla")
            run.x.key("Tab")
            run.x.type("Lenz")
            run.x.move(profile.centre_of(*PROFILE_OK))
            click = subprocess.Popen(["xdotool", "click", "1"], env=dict(os.environ,
                                                                         DISPLAY=x.display))
            time.sleep(delay)
            os.killpg(run.program.pid, signal.SIGKILL)
            run.program.wait(timeout=10)
            click.wait(timeout=10)
            journal = os.path.exists(run.users + "-journal")
            # The program itself first: it must cope with what the kill left.
            run.start()
            login = run.answer_messages(until_login=True)
            run.close_and_end(login, "the login window")
            run.integrity(run.users)
            after = run.profiles()
            whole = before + "\n2|Carla|Lenz"
            run.expect(after in (before, whole), f"profiles after the kill: {after!r}")
            outcome = "saved" if after == whole else "not saved"
            outcomes.append(outcome + (" (a journal was left)" if journal else ""))
        finally:
            stop_process(run.program)
            if run.log:
                run.log.close()
    return "; ".join(outcomes)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--artefacts")
    parser.add_argument("--only")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    artefacts = os.path.abspath(args.artefacts or os.path.join(build, "e2e", "bad-input"))
    missing = missing_tools()
    if missing:
        print(f"SKIPPED: the table needs {', '.join(missing)} (scripts/install-deps)")
        return SKIPPED
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)

    from xsession import XSession
    x = XSession(log=os.path.join(artefacts, "xvfb.log"))

    def too_long(signum, frame):
        raise StepFailed(f"the table took longer than {ALL_CASES_SECONDS} s")

    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(ALL_CASES_SECONDS)
    failures = []
    started = time.monotonic()
    try:
        x.start()
        table = [(name, what, (lambda n=name, p=prepare, e=expectation, c=check:
                               run_case(build, artefacts, x, n, p, e, c)))
                 for name, what, prepare, expectation, check in CASES]
        table.append(("disk-full-first-start", "the first start on a full disk",
                      lambda: full_disk(build, artefacts, x, "first-start")))
        table.append(("disk-full-save-profile", "a new profile saved on a full disk",
                      lambda: full_disk(build, artefacts, x, "save-profile")))
        table.append(("tmp-full", "hearing and an activity with a full temporary folder",
                      lambda: full_temporary_folder(build, artefacts, x)))
        table.append(("killed-save", "a profile saved and the program killed at once",
                      lambda: killed_save(build, artefacts, x)))
        for name, what, action in table:
            if args.only and args.only != name:
                continue
            t0 = time.monotonic()
            try:
                outcome = action()
                print(f"ok    {name:26} {what} ({time.monotonic() - t0:.1f} s): {outcome}",
                      flush=True)
            except StepFailed as e:
                failures.append(name)
                print(f"FAIL  {name:26} {what}: {e}", flush=True)
                try:
                    x.screenshot(os.path.join(artefacts, f"{name}-failure-screen.png"))
                except Exception:
                    pass
    except StepFailed as e:
        failures.append(str(e))
        print(f"FAIL  {e}")
    finally:
        signal.alarm(0)
        x.stop()
    print(f"{len(failures)} failed in {time.monotonic() - started:.1f} s; pictures and the "
          f"program's output in {artefacts}")
    if not failures:
        shutil.rmtree(os.path.join(build, "e2e", "bad-input-run"), ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
