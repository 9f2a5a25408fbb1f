"""The figures of bench/run-all: what each benchmark's `@figure` lines mean, their goals (kept
here and nowhere else), the comparison with the floor or baseline of the same run, and the
report as a terminal table and as docs/performance.md.

A benchmark prints `@figure<TAB>id<TAB>value<TAB>unit` per figure (bench/bench_report.h). The
runner may add a tag to the id (`startup.loaded@x`: on the X display; `startup.login_painted@5000`:
with 5,000 subjects). A figure measured in several runs of a benchmark is their median.
"""

from __future__ import annotations

import dataclasses
import re
import statistics


@dataclasses.dataclass(frozen=True)
class Goal:
    """`on`: "value" (the figure itself), "ratio" (figure / base) or "growth" (figure - base)."""

    on: str
    limit: float
    at_most: bool = False  # "<=" instead of "<"

    def met(self, number: float) -> bool:
        return number <= self.limit if self.at_most else number < self.limit


@dataclasses.dataclass(frozen=True)
class Figure:
    id: str
    label: str
    goal: Goal | None = None
    base: str | None = None  # the floor or baseline of the same run
    relation: str | None = None  # "ratio" or "growth" against the base, when there is one
    sum_of: tuple[str, ...] = ()  # a figure added up from others of the same run
    unit: str = "ms"  # shown when the figure was not measured; a benchmark's own unit wins


@dataclasses.dataclass(frozen=True)
class Section:
    key: str
    title: str
    fixture: str
    command: str
    figures: tuple[Figure, ...]


def below(limit: float) -> Goal:
    return Goal("value", limit)


def at_most(limit: float) -> Goal:
    return Goal("value", limit, at_most=True)


def _displays(figures: list[Figure]) -> tuple[Figure, ...]:
    """The same figures measured offscreen and on the X display (tag `@x`)."""
    out = []
    for f in figures:
        out.append(dataclasses.replace(f, label=f.label + ", offscreen"))
    for f in figures:
        out.append(
            dataclasses.replace(
                f,
                id=f.id + "@x",
                label=f.label + ", X display",
                base=f.base + "@x" if f.base else None,
            )
        )
    return tuple(out)


SUBJECT_COUNTS = (10, 500, 5000)

# The start-up goal: the login window painted in at most this share of the time each peer, a
# vocabulary trainer of another maker started on the same X display in the same run, takes to
# its first window painted (bench/peer_window.py). See docs/performance-notes.md, "Start-up
# against the peers". Their Debian packages and command names, and their names.
PEERS = (("kwordquiz", "KWordQuiz"), ("parley", "Parley"))
STARTUP_PEER_GOAL = 0.3


def _start_up_figures() -> tuple[Figure, ...]:
    """Today's start-up offscreen and on the X display; the peers on the X display only (their
    first paint is seen by the X server), each beside the login window of the same run."""
    figures = list(
        _displays(
            [
                Figure("startup.main", "main() reached (of the login window: linking)"),
                Figure("startup.app", "application object ready"),
                Figure("startup.splash", "splash shown"),
                Figure("startup.loaded", "end of the load handler, without the pause", below(150)),
                Figure(
                    "startup.login_painted",
                    "login window painted, without the pause, against a bare Qt window",
                    base="startup.bare_window",
                    relation="ratio",
                ),
                Figure("startup.part.pictures", "of the login window: pictures drawn from files"),
                Figure("startup.part.databases", "of the login window: database opens"),
                Figure("startup.part.rest", "of the login window: the rest"),
                Figure("startup.peak_memory", "peak memory (maximum resident set) at the login", below(60), unit="MB"),
            ]
        )
    )
    peers = []
    for key, name in PEERS:
        peers.append(Figure(f"startup.peer.{key}@x", f"{name} started, to its first window painted, X display"))
        peers.append(
            Figure(
                "startup.login_painted@x",
                f"login window painted, without the pause, against {name}, X display",
                Goal("ratio", STARTUP_PEER_GOAL, at_most=True),
                base=f"startup.peer.{key}@x",
                relation="ratio",
            )
        )
    after = next(i for i, f in enumerate(figures) if f.id == "startup.login_painted@x") + 1
    figures[after:after] = peers
    return tuple(figures)


SECTIONS: tuple[Section, ...] = (
    Section(
        "data",
        "Data layer",
        "a subject of 1,000 phrases with a 100 KB sound each (about 100 MB) and a user database "
        "of one profile, built in a temporary folder",
        "data_bench",
        (
            Figure("data.users_query", "open Users.dat, one-row query, read a field, close", below(0.2)),
            Figure("data.listing_1000", "SELECT * over 1,000 phrases, every text column, fresh connection", below(20)),
            Figure("data.open", "of which opening the connection"),
            Figure("data.listing_pages", "pages read by one listing (of about 25,100)", unit="pages"),
            Figure("data.sound", "one 100 KB sound: recordset by number + bytes", below(1)),
        ),
    ),
    Section(
        "startup",
        "Start-up",
        "the staged program folder (10 subjects, the login window with its 40 faces), a first "
        "start with private settings and data folders, timed from exec; the one-second pause "
        "is measured and taken out",
        "startup_bench <program folder>, one run per start, offscreen and under xvfb-run",
        _start_up_figures(),
    ),
    Section(
        "startup-scaling",
        "Start-up against the number of subjects",
        "the staged program folder with its subjects linked up to 500 and 5,000 (the same "
        "bytes under other names), offscreen; growth over the 10-subject baseline of the same run",
        "startup_bench <program folder with N subjects>",
        tuple(
            Figure(
                f"startup.login_painted@{n}",
                f"login window painted, {n:,} subjects, without the pause",
                Goal("growth", 50) if n != 10 else None,
                base="startup.login_painted@10" if n != 10 else None,
                relation="growth" if n != 10 else None,
            )
            for n in SUBJECT_COUNTS
        )
        + tuple(
            Figure(f"startup.loaded@{n}", f"end of the load handler, {n:,} subjects, without the pause")
            for n in SUBJECT_COUNTS
        )
        + tuple(
            Figure(f"startup.peak_memory@{n}", f"peak memory at the login, {n:,} subjects", below(60), unit="MB")
            for n in SUBJECT_COUNTS
        ),
    ),
    Section(
        "platform",
        "Platform services",
        "downloads through libcurl from the benchmark's own HTTP server on 127.0.0.1; a click "
        "through the real sound port on SDL's dummy driver and on the machine's default driver",
        "platform_bench dummy; platform_bench",
        (
            Figure("platform.download_1k", "download 1 KB from loopback", below(100)),
            Figure("platform.download_1k.max", "download 1 KB, slowest run"),
            Figure("platform.download_1k.failed", "download 1 KB, failed runs", at_most(0), unit="runs"),
            Figure("platform.download_1m", "download 1 MB from loopback", below(500)),
            Figure("platform.download_1m.max", "download 1 MB, slowest run"),
            Figure("platform.download_1m.failed", "download 1 MB, failed runs", at_most(0), unit="runs"),
            Figure("platform.click_dummy", "start of a click, dummy driver", below(5)),
            Figure("platform.click_dummy.device_open", "dummy driver: the device opened", unit="yes/no"),
            Figure("platform.click_dummy.max", "start of a click, dummy driver, slowest (opens the device)"),
            Figure("platform.click_default", "start of a click, default driver", below(5)),
            Figure("platform.click_default.max", "start of a click, default driver, slowest"),
            Figure("platform.click_default.device_open", "default driver: a sound device opened", unit="yes/no"),
        ),
    ),
    Section(
        "catalogue",
        "Subject catalogue",
        "500 installed subjects of 20 phrases plus one of 1,000 (small sounds), 50 virtual "
        "subject files of 20 virtual subjects; the main window built, not shown",
        "catalogue_bench",
        (
            Figure("catalogue.tree_fill", "tree filled as at start-up (501 subjects, 1,000 virtual; 1,554 nodes)", below(300)),
            Figure("catalogue.listing_1000", "listing a subject of 1,000 phrases", below(50)),
            Figure("catalogue.random_501", "ten random phrases across 501 subjects", below(100)),
        ),
    ),
    Section(
        "phrases",
        "Phrase tools",
        "one installed subject of 200 phrases with a 100 KB sound each; the real port, the "
        "sound started without waiting for its end",
        "phrases_bench dummy",
        (
            Figure("phrases.sound_started", "double click to sound started, beyond the real 1 s pause", below(20)),
            Figure("phrases.sound_started.max", "the same, slowest run"),
            Figure("phrases.sound_started_no_pause", "double click to sound started, pause passing at once"),
            Figure("phrases.sound_file", "sound read and ~selectedphrase.wav replaced"),
        ),
    ),
    Section(
        "activities",
        "Activities",
        "a subject of ten phrases with 100 KB sounds, the real port starting a real program (a "
        "two-line script); activity windows in-process and in a process of their own; the "
        "shipped Flash cards launched from its button and started directly, in turns",
        "activities_bench <program folder>",
        (
            Figure("activities.launch", "click to activity process started", below(30)),
            Figure("activities.launch.max", "the same, slowest run"),
            Figure("activities.collect", "of which collecting the phrases and writing ten sounds"),
            Figure("activities.study_set", "of which the study-set file"),
            Figure("activities.start_process", "of which starting the process"),
            Figure("activities.cards_in_process", "Flash cards window up, in-process"),
            Figure("activities.quiz_in_process", "Listening quiz window up, in-process"),
            Figure("activities.cards_exec", "Flash cards, exec to window shown", below(150)),
            Figure("activities.cards_exec.max", "the same, slowest run"),
            Figure("activities.quiz_exec", "Listening quiz, exec to window shown", below(150)),
            Figure("activities.quiz_exec.max", "the same, slowest run"),
            Figure("activities.direct_painted", "shipped Flash cards started directly, to window painted"),
            Figure(
                "activities.launch_painted",
                "shipped Flash cards, a press on its button to window painted",
                Goal("ratio", 1.1, at_most=True),
                base="activities.direct_painted",
                relation="ratio",
            ),
            Figure(
                "activities.launch_painted_first",
                "the same, the first launch after the main window is shown",
                base="activities.direct_painted",
                relation="ratio",
            ),
        ),
    ),
    Section(
        "tracking",
        "Score viewer",
        "a user database of 200 students, 20 activities, 50 subjects and 100,000 score rows "
        "(fixed seed); the administration window shown, each figure with one round of events",
        "tracking_bench",
        tuple(
            f
            for view, nodes in (("students", "200 x 20"), ("activities", "20 x 50"), ("subjects", "50 x 200"))
            for f in (
                Figure(f"tracking.{view}.view", f"view by {view} ({nodes}): wall", below(200)),
                Figure(f"tracking.{view}.view.cpu", f"view by {view}: processor time"),
                Figure(f"tracking.{view}.click", f"click a second-level node, view by {view}: wall", below(20)),
                Figure(f"tracking.{view}.click.cpu", f"the same click: processor time"),
                Figure(f"tracking.{view}.click.lines", f"the same click: lines listed on average", unit="lines"),
                Figure(f"tracking.{view}.read", f"the same click: reading its rows alone"),
            )
        ),
    ),
    Section(
        "review",
        "Phrases to review",
        "a user database of 200 students who answered 2,000 phrases each (400,000 answer rows, "
        "fixed seed); choosing one student's due phrases (duePhrases), without the subjects' check",
        "review_bench",
        (
            Figure("review.due", "the due phrases of one student", below(20)),
            Figure("review.due.max", "the same, slowest run"),
            Figure("review.covering_index", "the reading served by the covering index (1: yes)", unit="yes/no"),
        ),
    ),
    Section(
        "update",
        "Update check",
        "Check_For_Update against the benchmark's own HTTP server on 127.0.0.1, from the call "
        "to its return, with the program's own time-outs (total 5 s) and size cap (1 MB)",
        "update_bench",
        (
            Figure("update.not_found", "no version file (404)", at_most(5100)),
            Figure("update.empty", "an empty version file", at_most(5100)),
            Figure("update.silent", "accepts the connection and never answers", at_most(5100)),
            Figure("update.trickle", "answers two bytes a second", at_most(5100)),
            Figure("update.large_announced", "10 MB with its length announced", at_most(5100)),
            Figure("update.large_unannounced", "10 MB without a length", at_most(5100)),
            Figure("update.good", "a good version file (the download alone)", at_most(5100)),
            Figure("update.good.downloaded", "the good version file downloaded", unit="yes/no"),
        )
        + tuple(
            Figure(f"update.{case}.files_left", f"files left behind: {what}", at_most(0), unit="files")
            for case, what in (
                ("not_found", "404"),
                ("empty", "empty file"),
                ("silent", "silent site"),
                ("trickle", "slow site"),
                ("large_announced", "10 MB announced"),
                ("large_unannounced", "10 MB unannounced"),
            )
        ),
    ),
    Section(
        "idle",
        "Idle cost of the login and main windows",
        "the staged program folder with one profile; stretches of the event loop with nobody "
        "touching anything, CPU time (user + system) over wall time; in the third the side "
        "menu slides every two seconds",
        "mainwindow_bench <program folder> <seconds>, offscreen and under xvfb-run",
        _displays(
            [
                Figure("idle.login", "login window after start-up", below(1), unit="%"),
                Figure("idle.main", "main window after a login, ticker rolling", below(1), unit="%"),
                Figure("idle.main.roll_ticks", "ticker roll steps in the stretch above", unit="ticks"),
                Figure("idle.main_sliding", "main window, ticker rolling, menu sliding", below(2), unit="%"),
                Figure("idle.login_again", "login window after a change of user, main hidden", below(1), unit="%"),
            ]
        ),
    ),
    Section(
        "editor",
        "Virtual subject editor",
        "500 installed subjects of 20 phrases plus one of 25, 50 folder files of 20 virtual "
        "subjects with 10 phrases each; offscreen, the opening's notice and pause not counted; "
        "the whole opening from the button with the notice (its pause left out) over 10 and "
        "5,000 subjects",
        "editor_bench",
        (
            Figure("editor.open", "opening the editor (1,552 nodes)", below(300)),
            Figure("editor.painted_shipped", "button to the editor painted, shipped-size course (10 subjects, 5 virtual)"),
            Figure(
                "editor.painted_5000",
                "button to the editor painted, 5,000 subjects",
                Goal("growth", 50, at_most=True),
                base="editor.painted_shipped",
                relation="growth",
            ),
            Figure("editor.copy", "copying a dropped subject of 25 phrases into a folder", below(50)),
        ),
    ),
    Section(
        "legacy",
        "Files of the earlier edition",
        "the public test files of the earlier format, and a subject of 25 phrases with 100 KB "
        "sounds handed to the writer as the reader would",
        "legacy_bench",
        (
            Figure("legacy.convert_test2", "convert test2V2000 (262 KB, 74 columns), copy included"),
            Figure("legacy.convert_unicode", "convert testUnicodeCompV2003 (288 KB)"),
            Figure("legacy.convert_password", "convert V2000_with-password"),
            Figure("legacy.read_child", "read test2V2000 in the child (fork, libmdb, pipe)"),
            Figure("legacy.read_in_process", "read it in this process"),
            Figure("legacy.pipe", "encode + decode 25 phrases of 100 KB for the pipe"),
            Figure("legacy.write_subject", "write a subject of 25 phrases with 100 KB sounds"),
            Figure(
                "legacy.convert_estimate",
                "converting a subject of 25 phrases with 100 KB sounds (read in the child + write)",
                below(300),
                sum_of=("legacy.read_child", "legacy.write_subject"),
            ),
        ),
    ),
    Section(
        "scaling",
        "Growth with the size of the course",
        "listings over the shipped recordings' sizes (so pages hold as many rows as with real "
        "subjects); draws over subjects of 5 to 120 phrases and one of 100,000; floor: SQLite "
        "alone reading the same rows and text columns; cold: the file dropped from the page "
        "cache first",
        "scaling_bench <program folder>",
        tuple(
            f
            for n in (1000, 10000)
            for f in (
                Figure(
                    f"scaling.listing_{n}.warm",
                    f"listing {n:,} phrases, warm",
                    Goal("ratio", 1.5),
                    base=f"scaling.listing_{n}.warm.floor",
                    relation="ratio",
                ),
                Figure(
                    f"scaling.listing_{n}.cold",
                    f"listing {n:,} phrases, cold",
                    base=f"scaling.listing_{n}.cold.floor",
                    relation="ratio",
                ),
                Figure(f"scaling.listing_{n}.heap", f"heap per listed phrase, {n:,} phrases", below(512), unit="B"),
            )
        )
        + (Figure("scaling.random_10", "ten random phrases, 10 subjects (baseline)", below(30)),)
        + tuple(
            Figure(
                f"scaling.random_{what}",
                f"ten random phrases, {label}",
                below(30),
                base="scaling.random_10",
                relation="ratio",
            )
            for what, label in (
                ("500", "500 subjects"),
                ("5000", "5,000 subjects"),
                ("huge", "all from one subject of 100,000 phrases"),
            )
        ),
    ),
    Section(
        "classroom",
        "Classroom server",
        "a PostgreSQL server of the benchmark's own on this machine, flushing each commit to "
        "disk; a class: 40 machines (processes) each logging in, creating a profile and "
        "forwarding 25 scores from its Users.dat, one every 2.4 s, the machines starting "
        "staggered, for 60 s (10 s quick), while the score viewer reads every view; the ceiling: "
        "the same machines without pauses for 20 s (5 s quick); then each view alone over "
        "100,000 score rows of 200 students",
        "classroom_bench [--seconds N] [--saturated N] [--machines N]",
        (
            Figure("classroom.class.scores_per_second", "a class: scores forwarded per second, all machines", unit="1/s"),
            Figure("classroom.class.forward.p50", "a class: one forward (read, send, mark), median"),
            Figure("classroom.class.forward.p99", "a class: one forward, 99th percentile", below(50)),
            Figure("classroom.class.view.p99", "a class: a viewer's read meanwhile, 99th percentile"),
            Figure("classroom.ceiling.scores_per_second", "without pauses: scores forwarded per second", unit="1/s"),
            Figure("classroom.ceiling.forward.p99", "without pauses: one forward, 99th percentile"),
            Figure("classroom.rows_lost_or_doubled", "rows written but not on the server once", at_most(0), unit="rows"),
            Figure("classroom.view.students", "view by students, 100,000 rows", below(200)),
            Figure("classroom.view.activities", "view by activities, 100,000 rows", below(200)),
            Figure("classroom.view.subjects", "view by subjects, 100,000 rows", below(200)),
            Figure("classroom.view.click", "a node's scores, 100,000 rows", below(200)),
        ),
    ),
)

# Figures that only serve as another's floor or baseline: shown beside it, not as rows.
FLOORS = {f.base for s in SECTIONS for f in s.figures if f.base} - {
    f.id for s in SECTIONS for f in s.figures
}
# Printed by a benchmark for its human readers, of no use in the report.
IGNORED = {
    "startup.pause",
    "startup.pause@x",
    "phrases.sound_file.max",
    "phrases.sound_started_no_pause.max",
} | {
    f"idle.{stretch}.roll_ticks{tag}"
    for stretch in ("login", "main_sliding", "login_again")
    for tag in ("", "@x")
} | {
    f"startup.{name}@{n}"
    for name in ("main", "app", "splash", "pause", "part.pictures", "part.databases", "part.rest")
    for n in SUBJECT_COUNTS
}

SECTION_KEYS = tuple(s.key for s in SECTIONS)
ALIASES = {"mainwindow": "idle", "startup_scaling": "startup-scaling", "score-viewer": "tracking"}


LINE = re.compile(r"^@figure\t([^\t]+)\t([^\t]+)\t([^\t]*)$")


def parse(output: str, tag: str = "") -> list[tuple[str, float, str]]:
    """The figures of one benchmark run; `tag` is added to every id (`@x`, `@5000`)."""
    figures = []
    for line in output.splitlines():
        match = LINE.match(line.strip("\r"))
        if not match:
            continue
        try:
            value = float(match.group(2))
        except ValueError:
            continue
        figures.append((match.group(1) + (f"@{tag}" if tag else ""), value, match.group(3)))
    return figures


@dataclasses.dataclass
class Measured:
    values: list[float]
    unit: str

    @property
    def median(self) -> float:
        return statistics.median(self.values)


def collect(runs: list[list[tuple[str, float, str]]]) -> dict[str, Measured]:
    """The figures of several runs together: a figure printed by several runs has their median."""
    out: dict[str, Measured] = {}
    for run in runs:
        for fid, value, unit in run:
            out.setdefault(fid, Measured([], unit)).values.append(value)
    return out


@dataclasses.dataclass
class Row:
    section: str
    figure: Figure
    value: float | None
    unit: str
    spread: tuple[float, float] | None  # lowest and highest of several runs
    base: float | None
    relation: float | None  # the ratio or growth against the base
    status: str  # "met", "not met", "" (no goal), "not measured"


def evaluate(measured: dict[str, Measured], keys: tuple[str, ...] = SECTION_KEYS) -> list[Row]:
    rows = []
    for section in SECTIONS:
        if section.key not in keys:
            continue
        for figure in section.figures:
            rows.append(_row(section.key, figure, measured))
    return rows


def _row(section: str, figure: Figure, measured: dict[str, Measured]) -> Row:
    unit = ""
    spread = None
    if figure.sum_of:
        parts = [measured.get(p) for p in figure.sum_of]
        value = sum(p.median for p in parts) if all(parts) else None
        unit = parts[0].unit if parts[0] else ""
    elif figure.id in measured:
        m = measured[figure.id]
        value, unit = m.median, m.unit
        if len(m.values) > 1:
            spread = (min(m.values), max(m.values))
    else:
        value = None
    unit = unit or figure.unit
    base = measured[figure.base].median if figure.base in measured else None
    relation = None
    if value is not None and base is not None:
        if figure.relation == "ratio" and base > 0:
            relation = value / base
        elif figure.relation == "growth":
            relation = value - base
    status = ""
    goal = figure.goal
    if goal is not None:
        compared = value if goal.on == "value" else relation
        if compared is None:
            status = "not measured"
        else:
            status = "met" if goal.met(compared) else "not met"
    elif value is None:
        status = "not measured"
    return Row(section, figure, value, unit, spread, base, relation, status)


def unknown(measured: dict[str, Measured]) -> list[str]:
    """Figures a benchmark printed that this table does not know (a new figure needs a line)."""
    known = {f.id for s in SECTIONS for f in s.figures} | FLOORS | IGNORED
    return sorted(set(measured) - known)


# Formatting.


def number(value: float, unit: str = "") -> str:
    if unit == "yes/no":
        return "yes" if value else "no"
    magnitude = abs(value)
    if magnitude >= 1000:
        text = f"{value:,.0f}"
    elif magnitude >= 100 or float(value).is_integer():
        text = f"{value:.0f}"
    elif magnitude >= 10:
        text = f"{value:.1f}"
    elif magnitude >= 1:
        text = f"{value:.2f}"
    else:
        text = f"{value:.3f}"
    return f"{text} {unit}" if unit else text


def value_text(row: Row) -> str:
    if row.value is None:
        return "-"
    text = number(row.value, row.unit)
    if row.spread and row.spread[0] != row.spread[1]:
        text += f" ({number(row.spread[0])}-{number(row.spread[1])})"
    return text


def base_text(row: Row) -> str:
    if row.figure.base is None:
        return ""
    if row.base is None:
        return "-"
    return number(row.base, row.unit)


def relation_text(row: Row) -> str:
    if row.relation is None:
        return "" if row.figure.relation is None else "-"
    if row.figure.relation == "ratio":
        return f"{row.relation:.2f} x"
    return f"{row.relation:+.0f} {row.unit}".strip()


def goal_text(figure: Figure, unit: str) -> str:
    goal = figure.goal
    if goal is None:
        return ""
    sign = "<=" if goal.at_most else "<"
    if goal.on == "ratio":
        return f"{sign} {goal.limit:g} x the floor" if "floor" in (figure.base or "") else f"{sign} {goal.limit:g} x"
    if goal.on == "growth":
        return f"{sign} +{goal.limit:g} {unit}".strip()
    return f"{sign} {goal.limit:,g} {unit}".strip()


def miss_text(row: Row) -> str:
    """What a figure that missed its goal came to, beside the goal."""
    text = value_text(row)
    if row.relation is not None:
        text += f", {relation_text(row)}"
    return f"{text} (goal {goal_text(row.figure, row.unit)})"


def _unit_of(row: Row) -> str:
    return row.unit


def terminal_table(rows: list[Row]) -> str:
    header = ("Figure", "Value", "Floor/base", "Ratio/growth", "Goal", "")
    lines = []
    table = []
    titles = {s.key: s.title for s in SECTIONS}
    current = None
    for row in rows:
        if row.section != current:
            current = row.section
            table.append((f"[{titles[current]}]", "", "", "", "", ""))
        table.append(
            (
                "  " + row.figure.label,
                value_text(row),
                base_text(row),
                relation_text(row),
                goal_text(row.figure, _unit_of(row)),
                {"met": "met", "not met": "NOT MET", "not measured": "NOT MEASURED"}.get(row.status, ""),
            )
        )
    widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header))]
    widths[0] = min(widths[0], 80)
    fmt = lambda r: "  ".join(  # noqa: E731
        (c[: widths[i]] if i == 0 else c).ljust(widths[i]) if i == 0 else c.rjust(widths[i])
        for i, c in enumerate(r)
    ).rstrip()
    lines.append(fmt(header))
    lines.append("-" * len(fmt(header)))
    lines.extend(fmt(r) for r in table)
    return "\n".join(lines)


def summary(rows: list[Row]) -> tuple[int, int, list[Row], list[Row]]:
    with_goal = [r for r in rows if r.figure.goal is not None]
    met = [r for r in with_goal if r.status == "met"]
    missed = [r for r in with_goal if r.status == "not met"]
    unmeasured = [r for r in rows if r.status == "not measured"]
    return len(met), len(with_goal), missed, unmeasured


def markdown(rows: list[Row], run: dict[str, str], failures: dict[str, str]) -> str:
    out = [
        "# Performance",
        "",
        "Written by `bench/run-all` from one run of every benchmark in `bench/`; do not edit it by",
        "hand, run the command again. What the benchmarks measure, why the code is shaped the way",
        "it is and where the time goes: [performance-notes.md](performance-notes.md).",
        "",
        "Absolute times on a shared machine vary by a factor of two to three from run to run, so",
        "the figures that matter stand beside a floor or baseline measured in the same run: SQLite",
        "alone reading the same rows (ratio), or the same measure with 10 subjects (growth).",
        "",
        "## The run",
        "",
        "| | |",
        "|---|---|",
    ]
    for key, value in run.items():
        out.append(f"| {key} | {value} |")
    met, total, missed, unmeasured = summary(rows)
    out += ["", f"Goals met: {met} of {total}." + (" Not met:" if missed else "")]
    if missed:
        out.append("")
        out += [f"- {r.figure.label}: {miss_text(r)}" for r in missed]
    if unmeasured:
        out += ["", "Not measured: " + "; ".join(r.figure.label for r in unmeasured) + "."]
    for key, why in failures.items():
        out += ["", f"The `{key}` benchmark did not finish: {why}."]
    titles = {s.key: s for s in SECTIONS}
    current = None
    for row in rows:
        if row.section != current:
            current = row.section
            section = titles[current]
            # Floor and ratio columns only where the section has a floor or baseline.
            relative = any(r.figure.base for r in rows if r.section == current)
            out += [
                "",
                f"## {section.title}",
                "",
                f"Fixture: {section.fixture}. Benchmark: `{section.command}`.",
                "",
                "| Measure | Value | Floor or baseline | Ratio or growth | Goal | |"
                if relative
                else "| Measure | Value | Goal | |",
                "|---|---|---|---|---|---|" if relative else "|---|---|---|---|",
            ]
        cells = [row.figure.label, value_text(row)]
        if relative:
            cells += [base_text(row), relation_text(row)]
        cells += [
            goal_text(row.figure, _unit_of(row)),
            {"met": "met", "not met": "**not met**", "not measured": "not measured"}.get(row.status, ""),
        ]
        out.append("| " + " | ".join(cells) + " |")
    out.append("")
    return "\n".join(out)
