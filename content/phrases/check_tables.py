#!/usr/bin/env python3
"""Check the phrase tables under content/phrases/ against their fixed format.

Usage: check_tables.py [LANGUAGE_FOLDER ...]   (default: every folder beside this script)
Prints one line per fault and exits 1 if there is any.
"""
import pathlib
import sys

HEADER = ["No", "Phrase", "English", "English2", "Spanish", "Spanish2"]
SUBJECTS_HEADER = ["Slug", "English", "Spanish"]
MAX_LETTERS = 65
MIN_ROWS, MAX_ROWS = 20, 30
NO_BREAK = "\u00a0"  # the one no-break space of French phrases
# Digits and symbols the speech synthesizer reads unpredictably.
SPOKEN_BADLY = set("0123456789%&/+=@#*()[]<>")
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


def rows(path):
    """Yield (line number, cells) for every non-comment line."""
    text = path.read_text(encoding="utf-8")
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("#") or (line == "" and number > 1):
            continue
        yield number, line.split("\t")


def french_spacing_fault(text):
    """What is wrong with the no-break spaces of a French phrase, or None."""
    if "\u202f" in text:
        return "use the no-break space U+00A0, not the narrow one U+202F"
    for at, c in enumerate(text):
        before = text[at - 1] if at else ""
        after = text[at + 1] if at + 1 < len(text) else ""
        if c in "!?;:" and before != NO_BREAK and not (c in "!?" and before in ("!", "?")):
            return f"put a no-break space (U+00A0) before {c!r}"
        if c == "\u00bb" and before != NO_BREAK:
            return "put a no-break space (U+00A0) before '\u00bb'"
        if c == "\u00ab" and after != NO_BREAK:
            return "put a no-break space (U+00A0) after '\u00ab'"
        if c == NO_BREAK:
            if after not in ("!", "?", ";", ":", "\u00bb") and before != "\u00ab":
                return "a no-break space stands only before ! ? ; : \u00bb and after \u00ab"
            if before == " ":
                return "a blank stands before the no-break space"
    return None


def check_cells(where, cells, faults):
    for cell in cells:
        if cell != cell.strip():
            faults.append(f"{where}: leading or trailing space in {cell!r}")
        if "\r" in cell:
            faults.append(f"{where}: carriage return in {cell!r}")
        if len(cell) > MAX_LETTERS:
            faults.append(f"{where}: {len(cell)} letters (max {MAX_LETTERS}) in {cell!r}")


def check_subjects(folder, faults):
    path = folder / "subjects.tsv"
    if not path.exists():
        faults.append(f"{path}: missing")
        return []
    found = list(rows(path))
    if not found or found[0][1] != SUBJECTS_HEADER:
        faults.append(f"{path}: header must be {SUBJECTS_HEADER}")
    listed = [tuple(cells) for _, cells in found[1:]]
    if listed != SUBJECTS:
        faults.append(f"{path}: rows differ from the 20 shared subjects")
    return [slug for slug, _, _ in SUBJECTS]


def check_table(path, language, faults):
    found = list(rows(path))
    if not path.read_text(encoding="utf-8").startswith("#"):
        faults.append(f"{path}: first line must be a comment saying what the table is")
    if not found or found[0][1] != HEADER:
        faults.append(f"{path}: header must be {HEADER}")
        return 0
    body = found[1:]
    if not MIN_ROWS <= len(body) <= MAX_ROWS:
        faults.append(f"{path}: {len(body)} rows (want {MIN_ROWS} to {MAX_ROWS})")
    phrases = set()
    for expected, (line, cells) in enumerate(body, 1):
        where = f"{path}:{line}"
        if len(cells) != len(HEADER):
            faults.append(f"{where}: {len(cells)} columns (want {len(HEADER)}; no tab inside a text)")
            continue
        check_cells(where, cells, faults)
        number, phrase, english, english2, spanish, spanish2 = cells
        if number != str(expected):
            faults.append(f"{where}: number {number!r}, want {expected}")
        if not phrase:
            faults.append(f"{where}: empty phrase")
        spoken_faults = sorted(set(phrase) & SPOKEN_BADLY)
        if spoken_faults:
            faults.append(f"{where}: write {''.join(spoken_faults)!r} out in words; the phrase is spoken")
        if language == "french":
            fault = french_spacing_fault(phrase)
            if fault:
                faults.append(f"{where}: {fault} in {phrase!r}")
        if phrase in phrases:
            faults.append(f"{where}: phrase {phrase!r} appears twice")
        phrases.add(phrase)
        for name, main, second, own in (
            ("English", english, english2, "english"),
            ("Spanish", spanish, spanish2, "spanish"),
        ):
            if language == own:
                if main or second:
                    faults.append(f"{where}: {name} columns must stay empty in {own}/")
            else:
                if not main:
                    faults.append(f"{where}: empty {name} translation")
                if second and second == main:
                    faults.append(f"{where}: {name}2 repeats {name}")
        spanish_texts = [phrase] if language == "spanish" else [spanish, spanish2]
        for text in spanish_texts:
            if text.count("?") != text.count("\u00bf") or text.count("!") != text.count("\u00a1"):
                faults.append(f"{where}: Spanish question or exclamation marks unpaired in {text!r}")
    return len(body)


def check_folder(folder, faults):
    slugs = check_subjects(folder, faults)
    counts = {}
    for slug in slugs:
        path = folder / f"{slug}.tsv"
        if path.exists():
            counts[slug] = check_table(path, folder.name, faults)
        else:
            faults.append(f"{path}: missing")
    extra = {p.stem for p in folder.glob("*.tsv")} - set(slugs) - {"subjects", "pronunciation"}
    for stem in sorted(extra):
        faults.append(f"{folder / (stem + '.tsv')}: not a listed subject")
    return counts


def main(argv):
    here = pathlib.Path(__file__).resolve().parent
    folders = [pathlib.Path(a) for a in argv] or sorted(p for p in here.iterdir() if p.is_dir())
    faults = []
    for folder in folders:
        counts = check_folder(folder, faults)
        total = sum(counts.values())
        print(f"{folder.name}: {len(counts)} subjects, {total} phrases")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
