#!/usr/bin/env python3
"""Check the phrase tables under content/phrases/ against their fixed format.

Usage: check_tables.py [LANGUAGE_FOLDER ...]   (default: every folder next to this file)
Prints one line per problem and exits 1 if there is any.
"""
import pathlib
import sys

HEADER = ["No", "Phrase", "English", "English2", "Spanish", "Spanish2"]
SUBJECTS = [
    ("greetings", "Greetings", "Saludos"),
    ("meeting_people", "Meeting people", "Conocer gente"),
    ("numbers", "Numbers", "Números"),
    ("time_and_days", "Time and days", "La hora y los días"),
    ("family", "Family", "La familia"),
    ("at_home", "At home", "En casa"),
    ("food_and_drink", "Food and drink", "Comida y bebida"),
    ("restaurant", "At the restaurant", "En el restaurante"),
    ("shopping", "Shopping", "De compras"),
    ("clothes", "Clothes", "La ropa"),
    ("colours", "Colours", "Los colores"),
    ("body_and_health", "Body and health", "El cuerpo y la salud"),
    ("weather", "Weather", "El tiempo"),
    ("school", "School", "La escuela"),
    ("work", "Work", "El trabajo"),
    ("in_town", "In town", "En la ciudad"),
    ("asking_the_way", "Asking the way", "Preguntar el camino"),
    ("travel", "Travel", "De viaje"),
    ("hotel", "At the hotel", "En el hotel"),
    ("free_time", "Free time", "El tiempo libre"),
]
MAX_LETTERS = 65
MIN_ROWS, MAX_ROWS = 20, 30
# Columns a learner of this language never sees stay empty.
EMPTY = {"english": {"English", "English2"}, "spanish": {"Spanish", "Spanish2"}}


def lines_of(path):
    """Non-comment lines with their line numbers; a stray CR or BOM is a problem too."""
    raw = path.read_bytes()
    if raw.startswith(b"\xef\xbb\xbf"):
        yield 0, None
    for n, line in enumerate(raw.decode("utf-8").split("\n"), 1):
        if line.startswith("#") or line == "":
            continue
        yield n, line


def check_subjects(folder, problems):
    path = folder / "subjects.tsv"
    if not path.exists():
        problems.append(f"{path}: missing")
        return
    rows = [line.split("\t") for _, line in lines_of(path) if line is not None]
    expected = [list(s) for s in SUBJECTS]
    if rows and rows[0] == ["Slug", "English", "Spanish"]:
        rows = rows[1:]
    if rows != expected:
        problems.append(f"{path}: rows differ from the 20 fixed subjects")


def check_cell(where, column, text, problems):
    if text != text.strip():
        problems.append(f"{where}: {column} has leading or trailing space")
    if "\r" in text:
        problems.append(f"{where}: {column} has a carriage return")
    if len(text) > MAX_LETTERS:
        problems.append(f"{where}: {column} is {len(text)} letters long")


def check_table(path, language, problems):
    lines = list(lines_of(path))
    if any(line is None for _, line in lines):
        problems.append(f"{path}: starts with a byte order mark")
        lines = [x for x in lines if x[1] is not None]
    if not lines or lines[0][1].split("\t") != HEADER:
        problems.append(f"{path}: header is not {'<TAB>'.join(HEADER)}")
        return
    body = lines[1:]
    if not MIN_ROWS <= len(body) <= MAX_ROWS:
        problems.append(f"{path}: {len(body)} rows, expected {MIN_ROWS} to {MAX_ROWS}")
    empty = EMPTY.get(language, set())
    seen = set()
    for index, (n, line) in enumerate(body, 1):
        where = f"{path}:{n}"
        cells = line.split("\t")
        if len(cells) != len(HEADER):
            problems.append(f"{where}: {len(cells)} cells, expected {len(HEADER)} (tab inside a text?)")
            continue
        row = dict(zip(HEADER, cells))
        if row["No"] != str(index):
            problems.append(f"{where}: number {row['No']!r}, expected {index}")
        if not row["Phrase"]:
            problems.append(f"{where}: empty Phrase")
        if row["Phrase"] in seen:
            problems.append(f"{where}: phrase repeated: {row['Phrase']}")
        seen.add(row["Phrase"])
        for column in HEADER[1:]:
            text = row[column]
            check_cell(where, column, text, problems)
            if column in empty and text:
                problems.append(f"{where}: {column} must stay empty in {language}/")
        for main, second in (("English", "English2"), ("Spanish", "Spanish2")):
            if main in empty:
                continue
            if not row[main]:
                problems.append(f"{where}: empty {main}")
            if row[second] and row[second] == row[main]:
                problems.append(f"{where}: {second} repeats {main}")


def check_folder(folder, problems):
    language = folder.name
    check_subjects(folder, problems)
    for slug, _, _ in SUBJECTS:
        path = folder / f"{slug}.tsv"
        if path.exists():
            check_table(path, language, problems)
        else:
            problems.append(f"{path}: missing")
    for path in sorted(folder.glob("*.tsv")):
        if path.stem != "subjects" and path.stem not in {s for s, _, _ in SUBJECTS}:
            problems.append(f"{path}: not one of the 20 subjects")


def main(argv):
    here = pathlib.Path(__file__).resolve().parent
    folders = [pathlib.Path(a) for a in argv] or sorted(
        p for p in here.iterdir() if p.is_dir() and not p.name.startswith(("_", "."))
    )
    problems = []
    for folder in folders:
        check_folder(folder, problems)
    for p in problems:
        print(p)
    print(f"{len(folders)} folder(s) checked, {len(problems)} problem(s)", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
