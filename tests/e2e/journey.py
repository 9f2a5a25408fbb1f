#!/usr/bin/env python3
"""The whole journey of a new user through the real program, end to end.

Starts a copy of the staged program folder on a private Xvfb display, with private home, data,
configuration, runtime and temporary folders, and drives it with real pointer and key events:
first profile with a password, log in, open a subject and hear a phrase, draw random phrases,
build a virtual subject by dragging in the editor, run each shipped activity on it to the end,
see the scores in the score viewer, change user to a second profile without administration,
quit, start again. Each step is checked on the screen (window names, what the windows show) and
on disk (Users.dat rows read with the sqlite3 program, the sound file, the virtual subject file,
no temporary files left). A picture of every window is saved under the artefacts folder; on a
failure, a picture of the whole screen and the program's output too. See docs/journey.md.

usage: journey.py <build folder> [--edition <program code>] [--until-subjects]
                  [--artefacts <folder>] [--keep]
--edition takes another edition staged in the same build (program-<code>/) instead of the
configured one (program/); --until-subjects ends the journey once the installed subjects are
listed.
Exit status 0: passed; 1: failed; 77: skipped (no X server tools).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tree_rows import TreeRows, is_highlight  # noqa: E402
from xsession import StepFailed, XSession, missing_tools, stop_process, wait_until  # noqa: E402

SKIPPED = 77
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The editions: product title, learner language (the caption column) and the folder of the
# shared phrase tables it teaches.
EDITIONS = {
    "lrvspa": ("Lorvanta Spanish", "English", "spanish"),
    "lrvfre": ("Lorvanta French", "English", "french"),
    "lrvger": ("Lorvanta German", "English", "german"),
    "lrvita": ("Lorvanta Italian", "English", "italian"),
    "lrveng": ("Lorvanta Inglés", "Spanish", "english"),
    "lrvfra": ("Lorvanta Francés", "Spanish", "french"),
    "lrvale": ("Lorvanta Alemán", "Spanish", "german"),
    "lrvito": ("Lorvanta Italiano", "Spanish", "italian"),
}
PRODUCT = "Lorvanta German"
WHOLE_JOURNEY_SECONDS = 240

# Places of controls in twips (left, top, width, height), as the windows lay them out.
LOGIN_LIST = (210, 525, 4500, 2880)
LOGIN_BUTTON = [(4950, 525, 1815, 320), (4950, 2400, 1815, 320), (4950, 2925, 1815, 320)]
LOGIN_PASSWORD = (4950, 1350, 1770, 360)
PROFILE_OK = (4125, 225, 1815, 320)
PROFILE_FIRST = (2160, 240, 1665, 390)
NOTICE_OK = (1920, 2640, 1890, 320)
MAIN_ADMIN = (0, 0, 1935, 300)
MAIN_CHANGE_USER = (6840, 0, 2530, 300)
MAIN_TREE = (360 + 360, 2150 + 960, 5205, 5055)  # TreeFolders inside Picture4
MAIN_CREATE_VIRTUAL = (1920, 0, 2530, 300)
EDITOR_NEW_FOLDER = (190, 130, 2320, 350)
EDITOR_DONE = (9540, 130, 2200, 350)
EDITOR_LEFT = (450, 1320, 5490, 6855)
EDITOR_RIGHT = (6240, 1320, 5505, 6855)
ADMIN_VIEW = (150, 375, 3690, 360)
ADMIN_TREE = (225, 915, 3560, 7530)
ADMIN_LIST = (3900, 825, 7935, 7665)
USERS_AT_END = "1|Anna|Berg|Geheim7|1\n2|Ben|Kurz||1"


def activity_button(k):
    """The k-th activity button: two to a row in picActs, inside PicActsHolder and Picture4."""
    return (360 + 5880 + (k % 2) * 2550, 2150 + 840 + 45 + (k // 2) * 640, 2415, 630)


class Activity:
    def __init__(self, names, picture, keys_per_phrase, all_right):
        self.names, self.name, self.picture = names, names["English"], picture
        self.keys_per_phrase, self.all_right = keys_per_phrase, all_right


# The shipped activities in the order of their buttons (their programs' names), and the keys
# that answer one phrase: flash cards turned and known every time; the quiz's first choice.
ACTIVITIES = [
    Activity({"English": "Flash cards", "Spanish": "Tarjetas"}, "flashcards", ("space", "1"), True),
    Activity({"English": "Listening quiz", "Spanish": "Escucha y elige"}, "quiz", ("1", "Return"),
             False),
]


def copy_program(staged, target):
    """A program folder of the run's own. The programs are linked, not copied (they are large
    and never written); every data file is a copy, so that nothing the run does reaches the
    staged folder."""
    def link_or_copy(source, destination):
        if os.access(source, os.X_OK):
            try:
                os.link(source, destination)
                return destination
            except OSError:
                pass  # another file system: a copy does as well
        return shutil.copy2(source, destination)
    shutil.copytree(staged, target, symlinks=True, copy_function=link_or_copy)


def captions(learner="English"):
    """Interface texts in the learner's language by number, read from the caption table the
    program is built from, so that the window names below follow it."""
    column = 1 if learner == "English" else 2
    texts = {}
    with open(os.path.join(SOURCE_DIR, "content", "captions.tsv"), encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or line.startswith("No\t"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) > column and fields[0].isdigit():
                texts[int(fields[0])] = fields[column]
    return texts


def subject_titles(folder, learner):
    """The subjects' titles in the learner's language, from the shared phrase tables."""
    column = 1 if learner == "English" else 2
    titles = []
    path = os.path.join(SOURCE_DIR, "content", "phrases", folder, "subjects.tsv")
    with open(path, encoding="utf-8") as table:
        for line in table:
            fields = line.rstrip("\n").split("\t")
            if not line.startswith("#") and fields[0] != "Slug" and len(fields) == 3:
                titles.append(fields[column])
    return titles


def private_env(build, display, work, tmp):
    """The environment of a program run on `display` with the home, configuration, data, runtime
    and temporary folders under `work` (home, config, data, runtime) and `tmp`."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "XDG_", "SDL_", "LRV_"))}
    cache = os.path.join(build, "e2e", "cache")  # font caches, kept between runs
    os.makedirs(cache, exist_ok=True)
    env.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "HOME": os.path.join(work, "home"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
        "XDG_CACHE_HOME": cache,
        "TMPDIR": tmp,
        "SDL_AUDIODRIVER": "dummy",
        "ASAN_OPTIONS": "detect_leaks=0",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    })
    return env


class Journey:
    def __init__(self, build, artefacts, keep, edition=None, until_subjects=False):
        global PRODUCT
        self.build = os.path.abspath(build)
        self.edition = edition
        self.until_subjects = until_subjects
        self.staged = os.path.join(self.build, f"program-{edition}" if edition else "program")
        product, self.learner, self.phrases = EDITIONS[edition or "lrvger"]
        PRODUCT = product
        self.ext = "." + (edition or "lrvger")[3:]
        for activity in ACTIVITIES:
            activity.name = activity.names[self.learner]
        self.artefacts = os.path.abspath(artefacts)
        self.keep = keep
        self.work = os.path.join(self.build, "e2e", f"journey-run-{edition}" if edition
                                 else "journey-run")
        self.program_dir = os.path.join(self.work, "program")
        self.tmp = os.path.join(self.work, "tmp")
        self.x = XSession(log=os.path.join(self.artefacts, "xvfb.log"))
        self.program = None
        self.log = None
        self.cap = captions(self.learner)
        self.step_no = 0
        self.ended = False  # the journey has ended the program itself
        self.started = time.monotonic()

    # --- set-up and tear-down -----------------------------------------------------------------

    def prepare(self):
        staged = self.staged
        if not os.path.isfile(os.path.join(staged, "lorvanta")):
            raise StepFailed(f"no staged program in {staged}: build the lorvanta target first")
        if not os.path.isdir(os.path.join(staged, self.cap[10])):
            raise StepFailed(f"no subjects in {staged}: build the lrv_content target first")
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.rmtree(self.artefacts, ignore_errors=True)
        os.makedirs(self.artefacts)
        # A copy: the program keeps its users beside itself when it may write there, and the
        # staged folder must stay as the build made it. Every run starts as a first start.
        copy_program(staged, self.program_dir)
        for name in ("home", "config", "data", "runtime", "tmp"):
            os.makedirs(os.path.join(self.work, name), mode=0o700)

    def program_env(self):
        return private_env(self.build, self.x.display, self.work, self.tmp)

    def start_program(self, append=False):
        if not append:
            self.log = open(os.path.join(self.artefacts, "program.log"), "wb")
        self.program = subprocess.Popen(
            [os.path.join(self.program_dir, "lorvanta")], cwd=self.work, env=self.program_env(),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)

    def finish(self, failed):
        if failed and self.x.display:
            try:
                self.x.screenshot(os.path.join(self.artefacts, "failure-screen.png"))
            except Exception as e:  # the picture is a help, not the verdict
                print(f"  (no picture of the screen: {e})")
        stop_process(self.program)
        self.x.stop()
        if self.log:
            self.log.close()
        if failed:
            self.print_log_tail()
        elif not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def print_log_tail(self):
        path = os.path.join(self.artefacts, "program.log")
        if os.path.exists(path):
            with open(path, "rb") as f:
                tail = f.read()[-3000:].decode("utf-8", "replace")
            if tail.strip():
                print("--- end of the program's output ---\n" + tail)

    # --- helpers ------------------------------------------------------------------------------

    def step(self, text):
        self.step_no += 1
        elapsed = time.monotonic() - self.started
        print(f"[{elapsed:6.1f} s] step {self.step_no}: {text}", flush=True)
        self.check_running()

    def check_running(self):
        if self.program is not None and not self.ended and self.program.poll() is not None:
            raise StepFailed(f"the program ended by itself with status {self.program.returncode}")

    def shot(self, name, window):
        self.x.screenshot(os.path.join(self.artefacts, f"journey-{name}.png"), window)

    def sql(self, database, query):
        result = subprocess.run(["sqlite3", "-batch", "-bail", "-cmd", ".timeout 5000", database, query],
                                capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            raise StepFailed(f"sqlite3 {database}: {result.stderr.strip()}")
        return result.stdout.strip()

    def users_rows(self):
        path = os.path.join(self.program_dir, "Users.dat")
        return self.sql(path, "SELECT pkStudentID, tFirstname, tLastname, "
                              "coalesce(tPassword, ''), nIcon FROM tblUsers ORDER BY rowid")

    def new_windows(self, known):
        ids = {w.id for w in known}
        return [w for w in self.x.windows() if w.id not in ids]

    def wait_new_window(self, known, what, timeout=20.0):
        return wait_until(lambda: f"{what} (shown: {self.x.describe_windows()})",
                          lambda: (self.new_windows(known) or [None])[0], timeout)

    def expect(self, condition, message):
        if not condition:
            raise StepFailed(message)

    def close_and_end(self, window, what):
        """Closes the program's last window with its close box: the program must end in order."""
        self.x.close(window)
        try:
            status = self.program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the program did not end within 20 s of closing {what}")
        self.ended = True
        self.expect(status == 0, f"the program ended with status {status}")

    # --- the journey --------------------------------------------------------------------------

    def run(self):
        self.prepare()
        self.x.start()
        self.start_program()
        login_name = f"{self.cap[29]} {PRODUCT}"

        self.step("the first start shows the login window with an empty list")
        login = self.x.wait_window(login_name, timeout=60)
        self.expect((login.w, login.h) == (467, 254), f"the login window is {login.w}x{login.h}")
        self.expect(os.path.isfile(os.path.join(self.program_dir, "Users.dat")),
                    "the first start made no Users.dat in the program folder")
        self.expect(self.users_rows() == "", "a new Users.dat already holds profiles")
        self.shot("01-login-first-start", login)

        self.step("a new profile with a password")
        self.x.click(login.centre_of(*LOGIN_BUTTON[1]))
        profile = self.x.wait_window(self.cap[30])
        self.x.click(profile.centre_of(*PROFILE_FIRST))
        self.x.type("Anna")
        self.x.key("Tab")
        self.x.type("Berg")
        self.x.key("Tab", "Tab", "space")  # past the face picker to the password tick box
        self.x.type("Geheim7")
        self.x.key("Tab")
        self.x.type("Geheim7")
        self.shot("02-new-profile", profile)
        known = self.x.windows()
        self.x.click(profile.centre_of(*PROFILE_OK))

        self.step("the first profile is told that it is the administrator")
        notice = self.wait_new_window(known, "the administrator's notice")
        self.shot("03-administrator-notice", notice)
        self.x.click(notice.centre_of(*NOTICE_OK))
        self.x.wait_gone(notice)
        self.x.wait_gone(profile)
        rows = self.users_rows()
        self.expect(rows == "1|Anna|Berg|Geheim7|1", f"tblUsers after the first profile: {rows!r}")

        self.step("log in with the password")
        self.x.click(login.centre_of(*LOGIN_PASSWORD))
        self.x.type("Geheim7")
        self.shot("04-login-password", login)
        self.x.key("Return")
        main = self.x.wait_window(f"{PRODUCT}  [Anna Berg]")
        self.x.wait_gone(login)
        self.expect((main.w, main.h) == (800, 574), f"the main window is {main.w}x{main.h}")
        tree = TreeRows(self.x, main, MAIN_TREE, "the subject tree")
        tree.measure(selected_row=0)  # the login leaves "Installed subjects" selected
        # The three top folders, "Phrases to review" after a login, the virtual subject files.
        folders = 4 + self.virtual_files()
        tree.wait_rows(folders, "after the login")
        self.shot("05-main-window", main)
        admin_button_as_administrator = self.x.pixels(main).region(
            *(round(v / 15) for v in MAIN_ADMIN))

        self.step("open the installed subjects and the first subject")
        subjects = sorted(os.listdir(os.path.join(self.program_dir, self.cap[10])))
        tree.click = lambda row, indent=0: self.x.click(tree.point(row, indent))
        tree.click(0)
        tree.wait_rows(folders + len(subjects), "installed subjects open")
        titles = sorted(t.replace(" ", "_") + self.ext for t in subject_titles(self.phrases,
                                                                               self.learner))
        self.expect(subjects == titles, f"the subjects are not those of the {self.learner} "
                                        f"titles of content/phrases/{self.phrases}: {subjects}")
        first_subject = os.path.join(self.program_dir, self.cap[10], subjects[0])
        phrase_count = self.count(first_subject, "SELECT count(*) FROM tblPhrases")
        # The click lists the phrases; the keyboard opens the subject.
        tree.click(1, indent=1)
        self.x.key("Right")
        tree.wait_rows(folders + len(subjects) + phrase_count, "the first subject open")
        self.shot("06-subject-open", main)
        if self.until_subjects:
            self.step("close the main window")
            self.close_and_end(main, "its main window")
            return

        self.step("hear its first phrase (double click)")
        sound = os.path.join(self.tmp, "~selectedphrase.wav")
        known = self.x.windows()
        self.x.click(tree.point(2, indent=2), repeat=2)
        phrase_window = self.wait_new_window(known, "the window that shows the phrase heard")
        self.shot("07-hear-phrase", phrase_window)
        self.x.wait_gone(phrase_window, timeout=15)
        self.expect(os.path.isfile(sound), f"hearing wrote no sound file {sound}")
        with open(sound, "rb") as f:
            heard = f.read().hex().upper()
        stored = self.sql(first_subject,
                          "SELECT hex(bsound) FROM tblPhrases ORDER BY pkPhraseNo LIMIT 1")
        self.expect(heard[:8] == "52494646", "the sound file is not a WAVE file")
        self.expect(heard == stored, "the sound heard is not the first phrase's sound")

        self.step("close the installed subjects and draw random phrases")
        tree.click(0)
        tree.wait_rows(folders, "installed subjects closed")
        first_draw = self.draw_random_phrases(tree, folders)
        self.shot("08-random-phrases", main)

        self.step("draw random phrases again: another draw")
        tree.click(2)  # closes the drawn set
        tree.wait_rows(folders, "random phrases closed")
        second_draw = self.draw_random_phrases(tree, folders)
        self.expect(first_draw != second_draw, "two draws of random phrases showed the same rows")
        tree.click(2)
        tree.wait_rows(folders, "random phrases closed")

        self.step("build a virtual subject in the editor: a new folder, a subject dragged in")
        study_title, study_count = self.build_virtual_subject(main, subjects)

        self.step("the new folder and its subject in the main window's tree")
        # The tree is built anew after the editor: every folder closed, in the order of names.
        tree.wait_rows(folders + 1, "the tree after the editor")
        names = sorted(f for f in os.listdir(os.path.join(self.program_dir, self.cap[11]))
                       if f.endswith(".v" + self.ext[1:]))
        row = 4 + names.index("Journey.v" + self.ext[1:])
        tree.click(row)  # opens the new folder
        tree.wait_rows(folders + 2, "the new folder open")
        tree.click(row + 1, indent=1)  # its subject: the one to study
        wait_until("the virtual subject to be selected",
                   lambda: tree.selected_row() == row + 1, timeout=10)
        self.x.key("Right")
        tree.wait_rows(folders + 2 + study_count, "the virtual subject open")
        self.shot("10-virtual-subject", main)

        for k, activity in enumerate(ACTIVITIES):
            self.step(f"start {activity.name} on it and finish it: a score is recorded")
            self.run_activity(main, k, activity, study_title, min(10, study_count))

        self.step("the scores in the score viewer")
        self.view_scores(main)

        self.step("change user: the login window again, a second profile without a password")
        rows_before = tree.rows_shown()
        self.x.click(main.centre_of(*MAIN_CHANGE_USER))
        login = self.x.wait_window(login_name)
        self.x.wait_gone(main)
        self.x.click(login.centre_of(*LOGIN_BUTTON[1]))
        profile = self.x.wait_window(self.cap[30])
        self.x.click(profile.centre_of(*PROFILE_FIRST))
        self.x.type("Ben")
        self.x.key("Tab")
        self.x.type("Kurz")
        self.x.click(profile.centre_of(*PROFILE_OK))
        self.x.wait_gone(profile)
        rows = self.users_rows()
        self.expect(rows == USERS_AT_END, f"tblUsers after the second profile: {rows!r}")
        self.shot("16-login-two-profiles", login)

        self.step("log in as the second profile: no administration")
        self.log_in_second_entry(login)
        main = self.x.wait_window(f"{PRODUCT}  [Ben Kurz]")
        self.x.wait_gone(login)
        tree.window = main
        tree.wait_rows(rows_before, "the tree after the change of user (as it was left)")
        self.shot("17-main-second-user", main)
        admin_button = self.x.pixels(main).region(*(round(v / 15) for v in MAIN_ADMIN))
        self.expect(admin_button != admin_button_as_administrator,
                    "the administration button looks the same for a student as for the "
                    "administrator")
        known = self.x.windows()
        self.x.click(main.centre_of(*MAIN_ADMIN))
        time.sleep(1.0)  # a window that is not to come: give it time to show up wrongly
        extra = self.new_windows(known)
        self.expect(not extra, f"a student opened a window with the administration button: {extra}")

        self.step("quit with the main window's close box")
        self.close_and_end(main, "its main window")

        self.step("the files left behind")
        self.check_files_at_end()

        self.step("a second start: the login window again; closing it ends the program")
        self.log.write(b"--- second start ---\n")
        self.log.flush()
        self.ended = False
        self.start_program(append=True)
        login = self.x.wait_window(login_name, timeout=60)
        self.shot("18-login-second-start", login)
        self.close_and_end(login, "the login window")
        self.check_files_at_end()

    def build_virtual_subject(self, main, subjects):
        """New folder "Journey" in the editor, the second installed subject dragged onto it, the
        editor closed. Returns the subject's title and its number of phrases."""
        self.x.click(main.centre_of(*MAIN_CREATE_VIRTUAL))
        editor = self.x.wait_window(f"{self.cap[65]} - {PRODUCT}", timeout=30)
        left = TreeRows(self.x, editor, EDITOR_LEFT, "the editor's installed subjects")
        right = TreeRows(self.x, editor, EDITOR_RIGHT, "the editor's folders")
        wait_until("the editor's installed subjects", lambda: left.highlight_band() or
                   self._drawn(editor, EDITOR_LEFT), timeout=15)
        # The root of the installed subjects: selected by a click, which also opens or closes it.
        self.x.click((editor.x + left.left + 60, editor.y + left.top + 9))
        left.measure(selected_row=0)
        if left.rows_shown() == 1:
            self.x.click(left.point(0))
        left.wait_rows(1 + len(subjects), "the installed subjects in the editor")

        self.x.click(editor.centre_of(*EDITOR_NEW_FOLDER))
        path = os.path.join(self.program_dir, self.cap[11], "Journey.v" + self.ext[1:])
        time.sleep(0.5)  # the new folder's name is open for typing
        self.x.key("ctrl+a")
        self.x.type("Journey")
        self.x.key("Return")
        wait_until(f"the folder file {path}", lambda: os.path.isfile(path), timeout=15)
        right.measure(selected_row=self.virtual_files() - 1)  # the new folder, last and selected

        subject = os.path.join(self.program_dir, self.cap[10], subjects[1])
        title = os.path.splitext(subjects[1])[0].replace("_", " ").title()
        count = self.count(subject, "SELECT count(*) FROM tblPhrases")
        self.x.drag(left.point(2, indent=1), right.point(self.virtual_files() - 1))
        wait_until(lambda: f"the subject in {path} (tblParents: "
                           f"{self.sql(path, 'SELECT * FROM tblParents')!r})",
                   lambda: self.sql(path, "SELECT tParentName FROM tblParents") == title,
                   timeout=15)
        copied = self.count(path, "SELECT count(*) FROM tblPhrases")
        self.expect(copied == count, f"the folder file holds {copied} phrases of {count}")
        same = self.count(path, f"SELECT count(*) FROM tblPhrases p JOIN tblParents s "
                                f"ON p.fkParent = s.nParent WHERE p.tfilename = '{subjects[1]}'")
        self.expect(same == count, f"{same} of {count} phrases name their subject {subjects[1]}")
        self.shot("09-editor", editor)
        self.x.click(editor.centre_of(*EDITOR_DONE))
        self.x.wait_gone(editor)
        return title, count

    def _drawn(self, window, area):
        left, top, width, _ = (round(v / 15) for v in area)
        picture = self.x.pixels(window)
        return any(min(picture.at(x, y)) < 150 for x in range(left + 4, left + width // 2)
                   for y in range(top + 2, top + 20))

    def count(self, database, query):
        return int(self.sql(database, query))

    def run_activity(self, main, k, activity, subject, count):
        scores_before = self.scores()
        self.x.click(main.centre_of(*activity_button(k)))
        window = self.x.wait_window(f"{activity.name} - {PRODUCT}", timeout=30)
        self.x.focus(window)
        self.x.move(window.at(window.w * 15 // 2, window.h * 15 // 2))
        self.shot(f"{11 + 2 * k}-{activity.picture}", window)
        for _ in range(count):
            self.x.key(*activity.keys_per_phrase)
        wait_until(lambda: f"the score of {activity.name} in tblscores "
                           f"(rows: {self.scores()!r}; shown: {self.x.describe_windows()})",
                   lambda: len(self.scores()) == len(scores_before) + 1, timeout=20)
        row = self.scores()[-1]
        name, act, subj, text, number = row
        right, _, total = text.partition("/")
        self.expect((name, act, subj.strip()) == ("Anna Berg", activity.name, subject),
                    f"the score row names {row!r}")
        self.expect(total == str(count) and right.isdigit() and int(right) <= count,
                    f"the score of {count} phrases reads {text!r}")
        self.expect(round(float(number)) == round(100 * int(right) / count),
                    f"the score {text} is stored as the number {number}")
        if activity.all_right:
            self.expect(right == str(count), f"every answer was right, yet the score is {text}")
        self.shot(f"{12 + 2 * k}-{activity.picture}-end", window)
        self.x.key("Return")
        self.x.wait_gone(window)

    def scores(self):
        out = self.sql(os.path.join(self.program_dir, "Users.dat"),
                       "SELECT tName, tActivity, tSubject, textScore, numberScore "
                       "FROM tblscores ORDER BY pkScoreID")
        return [tuple(line.split("|")) for line in out.splitlines() if line]

    def view_scores(self, main):
        self.x.click(main.centre_of(*MAIN_ADMIN))
        viewer = self.x.wait_window(self.cap[54])
        self.x.click(viewer.centre_of(*ADMIN_VIEW))
        time.sleep(0.3)
        self.x.key("Escape")  # the list of views dropped open by the click
        self.x.key("Down")  # the first view
        tree = tuple(round(v / 15) for v in ADMIN_TREE)
        first_row = (viewer.x + tree[0] + 40, viewer.y + tree[1] + 10)

        def tree_shows_rows():
            picture = self.x.pixels(viewer)
            return any(min(picture.at(x, y)) < 150 for x in range(tree[0] + 4, tree[0] + 120)
                       for y in range(tree[1] + 2, tree[1] + 16))
        wait_until("the score viewer's tree to show the activities", tree_shows_rows)
        self.x.click(first_row)  # selects and opens the first node

        def selected_band():
            picture = self.x.pixels(viewer)
            return [y for y in range(tree[1], tree[1] + tree[3])
                    if is_highlight(picture.at(tree[0] + tree[2] - 20, y))]
        band = wait_until("the clicked node to be shown selected in the score viewer",
                          selected_band, timeout=10)
        height = band[-1] - band[0] + 1
        # Its first child lists the scores it stands for.
        self.x.click((first_row[0] + 20, viewer.y + band[0] + height + height // 2))
        listing = tuple(round(v / 15) for v in ADMIN_LIST)

        def list_shows_a_score():
            picture = self.x.pixels(viewer)
            top = listing[1] + 30  # below the column titles
            return any(min(picture.at(x, y)) < 150 for x in range(listing[0] + 4, listing[0] + 200)
                       for y in range(top, top + 20))
        wait_until("the score list to show the subject's score", list_shows_a_score)
        self.shot("15-score-viewer", viewer)
        self.x.close(viewer)
        self.x.wait_gone(viewer)

    def virtual_files(self):
        folder = os.path.join(self.program_dir, self.cap[11])
        return len([f for f in os.listdir(folder) if f.endswith(".v" + self.ext[1:])])

    def draw_random_phrases(self, tree, folders):
        """Opens "Random phrases" and the drawn set; returns the picture of the ten phrases."""
        tree.click(2)
        tree.wait_rows(folders + 1, "the set of random phrases")
        self.x.key("Right")  # the drawn set is the selected node
        tree.wait_rows(folders + 11, "ten random phrases")
        return tree.rows_picture(4, 10)

    def log_in_second_entry(self, login):
        """Selects the second entry of the list with the pointer and logs in with Enter."""
        left, top, width, height = (round(v / 15) for v in LOGIN_LIST)
        picture = self.x.pixels(login)
        column = left + width // 2
        band = [y for y in range(top, top + height) if is_highlight(picture.at(column, y))]
        self.expect(band, "the login list shows no selected entry")
        row_height = band[-1] - band[0] + 1
        self.x.click((login.x + column, login.y + band[-1] + row_height // 2))
        time.sleep(0.3)
        self.x.key("Return")

    def check_files_at_end(self):
        users = os.path.join(self.program_dir, "Users.dat")
        self.expect(self.sql(users, "PRAGMA integrity_check") == "ok",
                    "Users.dat is damaged at the end")
        rows = self.users_rows()
        self.expect(rows == USERS_AT_END, f"tblUsers at the end: {rows!r}")
        left = sorted(os.listdir(self.tmp))
        self.expect(not left, f"temporary files left in TMPDIR: {left}")
        stray = [f for f in os.listdir(self.program_dir)
                 if f.endswith(("-journal", "-wal", ".partial")) or f.startswith("Users.") and
                 f != "Users.dat"]
        self.expect(not stray, f"files left in the program folder: {stray}")
        self.log.flush()
        with open(os.path.join(self.artefacts, "program.log"), "rb") as f:
            output = f.read().decode("utf-8", "replace")
        for sign in ("ERROR: AddressSanitizer", "runtime error:", "QObject::", "Segmentation"):
            self.expect(sign not in output, f'the program reported "{sign}" (see program.log)')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--artefacts")
    parser.add_argument("--keep", action="store_true", help="keep the run's folder")
    parser.add_argument("--edition", choices=sorted(EDITIONS),
                        help="another edition staged in the build (program-<code>/)")
    parser.add_argument("--until-subjects", action="store_true",
                        help="end once the installed subjects are listed")
    args = parser.parse_args()
    artefacts = args.artefacts or os.path.join(args.build, "e2e", "artefacts")

    missing = missing_tools()
    if missing:
        print(f"SKIPPED: the journey needs {', '.join(missing)} (scripts/install-deps)")
        return SKIPPED

    journey = Journey(args.build, artefacts, args.keep, args.edition, args.until_subjects)

    def too_long(signum, frame):
        raise StepFailed(f"the whole journey took longer than {WHOLE_JOURNEY_SECONDS} s")

    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(WHOLE_JOURNEY_SECONDS)
    failed = True
    try:
        journey.run()
        failed = False
    except StepFailed as e:
        print(f"FAILED at step {journey.step_no}: {e}")
    except Exception as e:  # a fault of the driver itself is a failure too, with its place
        import traceback
        traceback.print_exc()
        print(f"FAILED at step {journey.step_no}: {type(e).__name__}: {e}")
    finally:
        signal.alarm(0)
        journey.finish(failed)
    elapsed = time.monotonic() - journey.started
    if failed:
        print(f"the journey failed after {elapsed:.1f} s; pictures in {artefacts}")
        return 1
    print(f"the journey passed in {elapsed:.1f} s; pictures in {artefacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
