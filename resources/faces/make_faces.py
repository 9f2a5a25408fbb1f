#!/usr/bin/env python3
"""Writes the 40 face icons 101.svg ... 140.svg from the table below.

Every face is built from the same parts (round background, shirt, head, hair, eyes, mouth) and
differs in skin tone, hair style and colour, background and a few extras (glasses, hats, beards,
bows, freckles, lines of age). The table is hand-picked rather than random so that neighbours in
the face picker look clearly different and the combinations make sense (beards on grown-ups,
grey hair with lines of age).
"""
import os
import sys

SKIN = {
    "s1": "#fde2cc", "s2": "#f6c9a4", "s3": "#e3a97e",
    "s4": "#c68650", "s5": "#9a6039", "s6": "#6b4126",
}
HAIR = {
    "black": "#231f20", "dark": "#4a2c1a", "brown": "#80502a", "blonde": "#ecc55e",
    "ginger": "#cf5a22", "auburn": "#8e2f1b", "grey": "#a4a7ab", "white": "#ececec",
    "blue": "#3f7fd9", "pink": "#e86aa9",
}
BG = {
    "yellow": "#ffd166", "sky": "#8ecae6", "mint": "#a7e3a1", "pink": "#f6abc5",
    "lilac": "#c7b5f2", "peach": "#ffb583", "aqua": "#96e0d6", "lemon": "#f3e58a",
}
SHIRT = {
    "red": "#e4464f", "blue": "#2f6fb5", "green": "#3aa365", "orange": "#f08a24",
    "purple": "#7a56cf", "teal": "#1f9e96", "navy": "#27406e", "rose": "#d9557f",
    "yellow": "#f2b630", "grey": "#6f7a86",
}

# skin, hair style, hair colour, background, shirt, mouth, extras
FACES = [
    ("s1", "short", "brown", "sky", "red", "smile", ""),
    ("s3", "long", "black", "pink", "teal", "open", ""),
    ("s5", "afro", "black", "yellow", "green", "grin", ""),
    ("s2", "pigtails", "ginger", "mint", "purple", "open", "freckles"),
    ("s1", "bald", "grey", "lilac", "navy", "smile", "glasses beard wrinkles"),
    ("s4", "bun", "dark", "peach", "blue", "smile", "earrings"),
    ("s2", "spiky", "blonde", "aqua", "orange", "grin", ""),
    ("s6", "short", "black", "lemon", "rose", "smile", "cap"),
    ("s3", "bob", "auburn", "sky", "yellow", "smile", "glasses"),
    ("s1", "short", "white", "pink", "green", "smile", "moustache wrinkles"),
    ("s5", "ponytail", "dark", "mint", "red", "open", "bow"),
    ("s2", "side", "brown", "yellow", "navy", "smile", "beard"),
    ("s4", "curly", "black", "lilac", "orange", "grin", ""),
    ("s1", "long", "blonde", "peach", "teal", "smile", "headband"),
    ("s6", "bald", "black", "aqua", "yellow", "grin", "beard"),
    ("s3", "short", "dark", "lemon", "purple", "smile", "beanie"),
    ("s2", "bun", "white", "sky", "rose", "smile", "glasses wrinkles earrings"),
    ("s5", "spiky", "dark", "pink", "blue", "open", ""),
    ("s1", "curly", "ginger", "mint", "grey", "smile", "freckles glasses"),
    ("s4", "long", "dark", "yellow", "purple", "open", "earrings"),
    ("s2", "short", "black", "lilac", "teal", "grin", "glasses"),
    ("s6", "pigtails", "black", "peach", "yellow", "grin", "bow"),
    ("s3", "bald", "white", "aqua", "red", "smile", "moustache wrinkles"),
    ("s1", "bob", "pink", "lemon", "navy", "open", ""),
    ("s5", "short", "grey", "sky", "green", "smile", "beard glasses wrinkles"),
    ("s2", "ponytail", "blonde", "pink", "orange", "smile", "cap"),
    ("s4", "side", "black", "mint", "rose", "smile", "moustache"),
    ("s3", "afro", "brown", "yellow", "teal", "open", "headband"),
    ("s1", "spiky", "blue", "lilac", "red", "grin", ""),
    ("s6", "long", "dark", "peach", "green", "smile", "glasses"),
    ("s2", "curly", "auburn", "aqua", "yellow", "smile", "beanie"),
    ("s4", "short", "brown", "lemon", "blue", "open", "freckles"),
    ("s5", "bob", "black", "sky", "purple", "smile", "earrings glasses"),
    ("s1", "side", "blonde", "pink", "teal", "grin", "beard"),
    ("s3", "pigtails", "brown", "mint", "red", "smile", ""),
    ("s6", "short", "white", "yellow", "navy", "smile", "glasses wrinkles"),
    ("s2", "long", "ginger", "lilac", "green", "open", "freckles bow"),
    ("s4", "bald", "dark", "peach", "orange", "grin", "cap"),
    ("s1", "bun", "black", "aqua", "rose", "open", "glasses"),
    ("s5", "curly", "grey", "lemon", "blue", "smile", "wrinkles earrings"),
]

INK = "#2b2330"


def darker(hex_colour, factor=0.8):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % (int(r * factor), int(g * factor), int(b * factor))


def hair_back(style, c):
    """Hair that lies behind the head."""
    if style == "long":
        return f'<path d="M7 15 Q6.2 4.6 16 4.6 Q25.8 4.6 25 15 L25.6 27 Q16 29.5 6.4 27 Z" fill="{c}"/>'
    if style == "bob":
        return f'<path d="M6.8 15 Q6.4 4.8 16 4.8 Q25.6 4.8 25.2 15 L25.4 21.5 Q22 23 20 21 L12 21 Q10 23 6.6 21.5 Z" fill="{c}"/>'
    if style == "afro":
        return f'<circle cx="16" cy="12.5" r="11" fill="{c}"/>'
    if style == "curly":
        dots = [(8.5, 11), (9.5, 7.5), (12.5, 5.2), (16, 4.4), (19.5, 5.2), (22.5, 7.5), (23.5, 11), (8, 14.5), (24, 14.5)]
        return "".join(f'<circle cx="{x}" cy="{y}" r="3" fill="{c}"/>' for x, y in dots)
    if style == "bun":
        return f'<circle cx="16" cy="4.2" r="3.4" fill="{c}"/>'
    if style == "ponytail":
        return f'<path d="M22 9 Q28.5 10 27.5 19 Q27 22.5 24.5 23.5 Q26 18 22.5 13 Z" fill="{c}"/>'
    if style == "pigtails":
        return (f'<circle cx="6.3" cy="16" r="3.3" fill="{c}"/>'
                f'<circle cx="25.7" cy="16" r="3.3" fill="{c}"/>')
    return ""


def hair_front(style, c):
    """Hair over the top of the head."""
    cap = f'<path d="M8.4 14.2 Q7.6 5.6 16 5.4 Q24.4 5.6 23.6 14.2 Q22.6 9.2 16 9 Q9.4 9.2 8.4 14.2 Z" fill="{c}"/>'
    if style in ("short", "bun", "ponytail", "curly", "afro"):
        return cap
    if style in ("long", "bob", "pigtails"):
        return f'<path d="M8.3 15 Q7.5 5.4 16 5.3 Q24.5 5.4 23.7 15 Q23 10 19.5 9.2 Q15 11.6 9.6 10.6 Q8.6 12.4 8.3 15 Z" fill="{c}"/>'
    if style == "side":
        return f'<path d="M8.4 14 Q7.6 5.4 16.5 5.3 Q24.6 5.8 23.6 14 Q23 9.4 18 8.8 Q12.5 10.8 9.2 10.2 Q8.6 12 8.4 14 Z" fill="{c}"/>'
    if style == "spiky":
        return f'<path d="M8.4 14.2 L7.6 8.4 L10.2 9 L10.4 4.8 L13.2 7 L15.4 3.2 L17.4 6.8 L20.4 4.2 L21.2 8.2 L24.4 7.6 L23.6 14.2 Q22.6 9.6 16 9.4 Q9.4 9.6 8.4 14.2 Z" fill="{c}"/>'
    if style == "bald":
        return (f'<path d="M8.2 16.5 Q7.8 12 9.4 10.4 Q9.6 13 10 16.5 Z" fill="{c}"/>'
                f'<path d="M23.8 16.5 Q24.2 12 22.6 10.4 Q22.4 13 22 16.5 Z" fill="{c}"/>')
    return ""


def mouth(kind):
    if kind == "open":
        return (f'<path d="M12.8 18.6 Q16 23.2 19.2 18.6 Z" fill="#9c2b35" stroke="{INK}" stroke-width="0.6" stroke-linejoin="round"/>'
                '<path d="M13.6 19.2 Q16 20.4 18.4 19.2 Z" fill="#ffffff"/>')
    if kind == "grin":
        return (f'<path d="M12.4 18.4 Q16 18.9 19.6 18.4 Q18.8 22.2 16 22.2 Q13.2 22.2 12.4 18.4 Z" fill="#ffffff" stroke="{INK}" stroke-width="0.7" stroke-linejoin="round"/>'
                f'<path d="M12.9 19.7 Q16 20.3 19.1 19.7" fill="none" stroke="{INK}" stroke-width="0.4"/>')
    return f'<path d="M12.9 18.8 Q16 21.6 19.1 18.8" fill="none" stroke="{INK}" stroke-width="1" stroke-linecap="round"/>'


def face_svg(skin, style, hair, bg, shirt, mouth_kind, extras):
    s, h = SKIN[skin], HAIR[hair]
    extras = set(extras.split())
    p = [f'<circle cx="16" cy="16" r="15.5" fill="{BG[bg]}"/>']
    p.append(hair_back(style, h))
    # Everything stays inside the round background; the shirt ends on its edge.
    p.append(f'<path d="M5.08 27 Q7.5 24.4 16 24.2 Q24.5 24.4 26.92 27 A15.5 15.5 0 0 1 5.08 27 Z" fill="{SHIRT[shirt]}"/>')
    p.append(f'<path d="M13 20 H19 V24.6 Q16 26.6 13 24.6 Z" fill="{darker(s, 0.88)}"/>')
    p.append(f'<circle cx="8.6" cy="15.4" r="1.7" fill="{darker(s, 0.92)}"/>'
             f'<circle cx="23.4" cy="15.4" r="1.7" fill="{darker(s, 0.92)}"/>')
    p.append(f'<ellipse cx="16" cy="14.6" rx="7.4" ry="8.4" fill="{s}"/>')
    if "beard" in extras:
        p.append(f'<path d="M8.7 15 Q8.6 24.8 16 24.8 Q23.4 24.8 23.3 15 Q22.4 19.2 19.4 18.2 Q16 17.2 12.6 18.2 Q9.6 19.2 8.7 15 Z" fill="{h}"/>')
    p.append(hair_front(style, h))
    if "wrinkles" in extras:
        p.append(f'<path d="M10.2 13.6 L9.3 13.1 M10.2 15.2 L9.3 15.6 M21.8 13.6 L22.7 13.1 M21.8 15.2 L22.7 15.6 M13.4 10.7 Q16 10 18.6 10.7" fill="none" stroke="{darker(s, 0.7)}" stroke-width="0.5" stroke-linecap="round"/>')
    brow = h if hair not in ("white", "grey", "blonde", "pink", "blue") else darker(h, 0.6)
    p.append(f'<path d="M11.4 12 Q13 11.1 14.5 12 M17.5 12 Q19 11.1 20.6 12" fill="none" stroke="{brow}" stroke-width="0.8" stroke-linecap="round"/>')
    p.append(f'<circle cx="13" cy="14.4" r="1.15" fill="{INK}"/><circle cx="19" cy="14.4" r="1.15" fill="{INK}"/>'
             '<circle cx="13.4" cy="14" r="0.4" fill="#ffffff"/><circle cx="19.4" cy="14" r="0.4" fill="#ffffff"/>')
    p.append(f'<path d="M15.6 15.6 Q16.6 16.8 15.6 17.2" fill="none" stroke="{darker(s, 0.72)}" stroke-width="0.6" stroke-linecap="round"/>')
    if "beard" not in extras:
        p.append('<circle cx="11" cy="17.6" r="1.3" fill="#ff7a8a" opacity="0.35"/>'
                 '<circle cx="21" cy="17.6" r="1.3" fill="#ff7a8a" opacity="0.35"/>')
    if "freckles" in extras:
        p.append("".join(f'<circle cx="{x}" cy="{y}" r="0.32" fill="{darker(s, 0.62)}"/>'
                         for x, y in [(10.6, 16.6), (11.6, 17.3), (12.2, 16.4), (19.8, 16.4), (20.4, 17.3), (21.4, 16.6)]))
    if "moustache" in extras:
        p.append(f'<path d="M12.4 18.5 Q14.4 16.6 16 17.7 Q17.6 16.6 19.6 18.5 Q16 18 12.4 18.5 Z" fill="{h}" stroke="{darker(h, 0.7)}" stroke-width="0.3"/>')
    p.append(mouth(mouth_kind))
    if "glasses" in extras:
        p.append(f'<g fill="#ffffff" fill-opacity="0.25" stroke="{INK}" stroke-width="0.75">'
                 '<circle cx="13" cy="14.4" r="2.5"/><circle cx="19" cy="14.4" r="2.5"/></g>'
                 f'<path d="M15.5 14.2 Q16 13.6 16.5 14.2 M10.5 14 L8.6 13.4 M21.5 14 L23.4 13.4" fill="none" stroke="{INK}" stroke-width="0.7"/>')
    if "earrings" in extras:
        p.append('<circle cx="8.6" cy="17.6" r="0.8" fill="#ffd23f" stroke="#a87b00" stroke-width="0.3"/>'
                 '<circle cx="23.4" cy="17.6" r="0.8" fill="#ffd23f" stroke="#a87b00" stroke-width="0.3"/>')
    if "headband" in extras:
        p.append(f'<path d="M8.6 11.6 Q16 5.2 23.4 11.6" fill="none" stroke="{SHIRT[shirt]}" stroke-width="1.6" stroke-linecap="round"/>')
    if "bow" in extras:
        c = "#ff4f8b" if shirt != "rose" else "#ffd23f"
        p.append(f'<path d="M21 6.6 L18.6 4.8 L18.8 8.6 Z M21 6.6 L23.6 4.6 L23.4 8.6 Z" fill="{c}" stroke="{darker(c, 0.7)}" stroke-width="0.4" stroke-linejoin="round"/>'
                 f'<circle cx="21" cy="6.6" r="0.9" fill="{darker(c, 0.85)}"/>')
    if "cap" in extras:
        c = SHIRT[shirt]
        p.append(f'<path d="M8.2 12 Q8 4.4 16 4.4 Q24 4.4 23.8 12 Z" fill="{c}"/>'
                 f'<path d="M7.6 12.4 H27 Q26.4 10.6 23.8 11 H7.6 Z" fill="{darker(c, 0.75)}"/>'
                 f'<circle cx="16" cy="4.8" r="0.8" fill="{darker(c, 0.75)}"/>')
    if "beanie" in extras:
        c = SHIRT[shirt]
        p.append(f'<path d="M8 11.4 Q7.8 3.8 16 3.8 Q24.2 3.8 24 11.4 Z" fill="{c}"/>'
                 f'<rect x="7.6" y="9.6" width="16.8" height="2.8" rx="1.2" fill="{darker(c, 0.78)}"/>'
                 '<circle cx="16" cy="3.4" r="2" fill="#ffffff"/>')
    p.append(f'<circle cx="16" cy="16" r="15.5" fill="none" stroke="{darker(BG[bg], 0.7)}" stroke-width="1"/>')
    body = "\n  ".join(x for x in p if x)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f"  {body}\n</svg>\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    assert len(FACES) == 40
    assert len(set(FACES)) == 40
    for n, face in enumerate(FACES, start=101):
        with open(os.path.join(out_dir, f"{n}.svg"), "w", encoding="utf-8") as f:
            f.write(face_svg(*face))


if __name__ == "__main__":
    main()
