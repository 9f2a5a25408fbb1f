"""The report logic of bench/run-all on canned benchmark output: reading the figure lines, the
medians of several runs, ratios and growth against the same run's floor or baseline, the goal
comparison and the written report. No benchmark runs here."""

import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import report  # noqa: E402

SCALING_OUTPUT = """fixtures: 148 shipped sounds, 44.0 KB on average
listing   1000 phrases  warm     5.6 ms  floor     1.7 ms  ratio 3.29
@figure\tscaling.listing_1000.warm\t5.6\tms
@figure\tscaling.listing_1000.warm.floor\t4\tms
@figure\tscaling.listing_1000.cold\t108\tms
@figure\tscaling.listing_1000.cold.floor\t72\tms
@figure\tscaling.listing_1000.heap\t1020\tB
@figure\tscaling.listing_10000.warm\t30\tms
@figure\tscaling.listing_10000.warm.floor\t20\tms
@figure\tscaling.random_10\t2\tms
@figure\tscaling.random_500\t3\tms
@figure\tscaling.random_5000\t31\tms
@figure not a figure line
@figure\tscaling.random_huge\tfast\tms
"""


def rows_by_id(measured, keys):
    return {row.figure.id: row for row in report.evaluate(measured, keys)}


class ParseTest(unittest.TestCase):
    def test_reads_only_figure_lines_and_tags_them(self):
        figures = report.parse(SCALING_OUTPUT)
        self.assertEqual(figures[0], ("scaling.listing_1000.warm", 5.6, "ms"))
        self.assertEqual(len(figures), 10)  # the human lines and the damaged ones are left out
        tagged = report.parse("@figure\tstartup.loaded\t120.5\tms\n", "x")
        self.assertEqual(tagged, [("startup.loaded@x", 120.5, "ms")])

    def test_several_runs_give_their_median_and_spread(self):
        runs = [report.parse(f"@figure\tstartup.loaded\t{v}\tms\n", "x") for v in (400, 130, 110)]
        measured = report.collect(runs)
        self.assertEqual(measured["startup.loaded@x"].median, 130)
        row = rows_by_id(measured, ("startup",))["startup.loaded@x"]
        self.assertEqual(row.spread, (110, 400))
        self.assertEqual(row.status, "met")  # the goal is on the median: < 150 ms


class GoalTest(unittest.TestCase):
    def test_scaling_ratios_growth_and_goals(self):
        rows = rows_by_id(report.collect([report.parse(SCALING_OUTPUT)]), ("scaling",))
        cases = [
            # id, ratio or growth, status
            ("scaling.listing_1000.warm", 1.4, "met"),  # 5.6 / 4 against < 1.5 x the floor
            ("scaling.listing_10000.warm", 1.5, "not met"),  # exactly at the bound: not below
            ("scaling.listing_1000.cold", 1.5, ""),  # a ratio without a goal
            ("scaling.listing_1000.heap", None, "not met"),  # 1,020 B against < 512 B
            ("scaling.random_500", 1.5, "met"),  # 3 ms over a 2 ms baseline, goal < 30 ms
            ("scaling.random_5000", 15.5, "not met"),  # 31 ms
            ("scaling.random_huge", None, "not measured"),  # its line was damaged
            ("scaling.listing_10000.cold", None, "not measured"),
        ]
        for fid, relation, status in cases:
            with self.subTest(fid):
                row = rows[fid]
                if relation is None:
                    self.assertIsNone(row.relation)
                else:
                    self.assertAlmostEqual(row.relation, relation)
                self.assertEqual(row.status, status)

    def test_growth_over_the_ten_subject_baseline(self):
        def painted(ten, five_thousand):
            runs = [report.parse(f"@figure\tstartup.login_painted\t{ten}\tms\n", "10"),
                    report.parse(f"@figure\tstartup.login_painted\t{five_thousand}\tms\n", "5000")]
            return rows_by_id(report.collect(runs), ("startup-scaling",))["startup.login_painted@5000"]

        row = painted(200, 249)
        self.assertAlmostEqual(row.relation, 49)
        self.assertEqual(row.status, "met")
        self.assertEqual(report.relation_text(row), "+49 ms")
        self.assertEqual(painted(200, 250).status, "not met")
        self.assertEqual(painted(100, 140).status, "met")  # the growth counts, not the time

    def test_start_up_against_the_bare_window_and_the_peers_and_the_launch_against_a_direct_start(self):
        def row(text, section, figure):
            return rows_by_id(report.collect([report.parse(text)]), (section,))[figure]

        # The login window has a row against the bare window (no goal) on either display and,
        # on the X display, one against each peer started in the same run (the goal).
        painted = ("@figure\tstartup.login_painted\t{}\tms\n@figure\tstartup.bare_window\t40\tms\n"
                   "@figure\tstartup.peer.kwordquiz\t300\tms\n@figure\tstartup.peer.parley\t250\tms\n")

        def login_rows(value, tag="x"):
            measured = report.collect([report.parse(painted.format(value), tag)])
            rows = report.evaluate(measured, ("startup",))
            fid = "startup.login_painted" + (f"@{tag}" if tag else "")
            return {row.figure.base: row for row in rows if row.figure.id == fid}, measured

        bare = login_rows(80)[0]["startup.bare_window@x"]
        self.assertAlmostEqual(bare.relation, 2.0)
        self.assertEqual(bare.status, "")
        cases = [
            # login window, ratio to KWordQuiz (300 ms), to Parley (250 ms), their statuses
            (75, 0.25, 0.3, "met", "met"),
            (76, 76 / 300, 76 / 250, "met", "not met"),
            (91, 91 / 300, 91 / 250, "not met", "not met"),
        ]
        for value, kwordquiz, parley, kwordquiz_status, parley_status in cases:
            with self.subTest(value):
                rows, measured = login_rows(value)
                against = rows["startup.peer.kwordquiz@x"]
                self.assertAlmostEqual(against.relation, kwordquiz)
                self.assertEqual(against.status, kwordquiz_status)
                self.assertEqual(against.base, 300)
                self.assertAlmostEqual(rows["startup.peer.parley@x"].relation, parley)
                self.assertEqual(rows["startup.peer.parley@x"].status, parley_status)
                self.assertEqual(report.unknown(measured), [])
        # Offscreen the peers are not measured: the bare window's row alone.
        self.assertEqual(set(login_rows(80, "")[0]), {"startup.bare_window"})
        # A run without the peers leaves the goal not measured rather than met.
        alone = report.collect([report.parse("@figure\tstartup.login_painted\t80\tms\n", "x")])
        statuses = {row.figure.base: row.status for row in report.evaluate(alone, ("startup",))
                    if row.figure.id == "startup.login_painted@x"}
        self.assertEqual(statuses["startup.peer.parley@x"], "not measured")
        launch = ("@figure\tactivities.launch_painted\t{}\tms\n"
                  "@figure\tactivities.direct_painted\t100\tms\n")
        self.assertEqual(row(launch.format(110), "activities", "activities.launch_painted").status, "met")
        self.assertEqual(row(launch.format(111), "activities", "activities.launch_painted").status, "not met")
        grown = ("@figure\teditor.painted_shipped\t30\tms\n@figure\teditor.painted_5000\t{}\tms\n")
        self.assertEqual(row(grown.format(80), "editor", "editor.painted_5000").status, "met")
        self.assertEqual(row(grown.format(81), "editor", "editor.painted_5000").status, "not met")

    def test_at_most_goals_and_sums(self):
        measured = report.collect([report.parse(
            "@figure\tupdate.trickle\t5100\tms\n@figure\tupdate.silent\t5100.5\tms\n"
            "@figure\tupdate.empty.files_left\t1\tfiles\n"
            "@figure\tlegacy.read_child\t120\tms\n@figure\tlegacy.write_subject\t190\tms\n")])
        rows = rows_by_id(measured, ("update", "legacy"))
        self.assertEqual(rows["update.trickle"].status, "met")
        self.assertEqual(rows["update.silent"].status, "not met")
        self.assertEqual(rows["update.empty.files_left"].status, "not met")
        estimate = rows["legacy.convert_estimate"]
        self.assertEqual((estimate.value, estimate.status), (310, "not met"))

    def test_figures_without_a_line_are_reported(self):
        measured = report.collect([report.parse(
            "@figure\tscaling.listing_1000.warm.floor\t1\tms\n@figure\tstartup.pause\t1000\tms\n"
            "@figure\tscaling.new_thing\t3\tms\n")])
        self.assertEqual(report.unknown(measured), ["scaling.new_thing"])

    def test_every_goal_refers_to_figures_of_its_own_section(self):
        for section in report.SECTIONS:
            ids = {f.id for f in section.figures}
            for figure in section.figures:
                if figure.base:
                    prefix = figure.base.split(".")[0]
                    self.assertTrue(figure.base in ids or figure.base in report.FLOORS, figure.id)
                    self.assertEqual(prefix, figure.id.split(".")[0], figure.id)
                if figure.goal and figure.goal.on != "value":
                    self.assertEqual(figure.goal.on, figure.relation, figure.id)


class MarkdownTest(unittest.TestCase):
    def test_report_has_the_run_the_sections_and_the_misses(self):
        measured = report.collect([report.parse(SCALING_OUTPUT)])
        rows = report.evaluate(measured, ("scaling",))
        text = report.markdown(rows, {"Commit": "abc123", "CPU": "Some CPU, 2 cores"},
                               {"scaling": "scaling_bench ended with code 1"})
        self.assertIn("| Commit | abc123 |", text)
        self.assertIn("## Growth with the size of the course", text)
        self.assertIn("| listing 1,000 phrases, warm | 5.60 ms | 4 ms | 1.40 x | < 1.5 x the floor | met |", text)
        self.assertIn("Goals met: 3 of 8. Not met:", text)
        self.assertIn("- listing 10,000 phrases, warm: 30 ms, 1.50 x (goal < 1.5 x the floor)", text)
        self.assertIn("- ten random phrases, 5,000 subjects: 31 ms, 15.50 x (goal < 30 ms)", text)
        self.assertIn("did not finish: scaling_bench ended with code 1", text)
        self.assertIn("(performance-notes.md)", text)


if __name__ == "__main__":
    unittest.main()
