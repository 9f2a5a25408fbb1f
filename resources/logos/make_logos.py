#!/usr/bin/env python3
"""Writes the eight edition logos 1.svg ... 8.svg (250 x 80).

Each logo is a speech bubble filled with the flag colours of the taught language, the edition
title in white beside it, and a short bar of the same colours under the title. The titles of
editions 5 to 8 carry accented letters; the files are UTF-8.
"""
import os
import sys

BUBBLE = ("M14 10 H58 A8 8 0 0 1 66 18 V50 A8 8 0 0 1 58 58 H30 L17 70 L19 58 H14 "
          "A8 8 0 0 1 6 50 V18 A8 8 0 0 1 14 10 Z")

# Stripes are hard-stop gradients over the bubble, so no clipping is needed (the Qt renderer
# ignores clip paths). The bubble's box is x 6..66, y 10..58.
def stripes(colours, weights, vertical):
    total = sum(weights)
    stops, at = [], 0.0
    for colour, weight in zip(colours, weights):
        stops.append(f'<stop offset="{at / total:.3f}" stop-color="{colour}"/>')
        at += weight
        stops.append(f'<stop offset="{at / total:.3f}" stop-color="{colour}"/>')
    x2, y2 = ("66", "10") if vertical else ("6", "58")
    return (f'<linearGradient id="flag" gradientUnits="userSpaceOnUse" x1="6" y1="10" x2="{x2}" y2="{y2}">'
            + "".join(stops) + "</linearGradient>")


# A simplified union flag: butt-ended diagonals that stay inside the bubble's rounded corners.
UNION = ('<path d="M11.7 14.5 L60.3 53.5 M60.3 14.5 L11.7 53.5" stroke="#ffffff" stroke-width="10"/>'
         '<path d="M11.7 14.5 L60.3 53.5 M60.3 14.5 L11.7 53.5" stroke="#d6263a" stroke-width="3.5"/>'
         '<path d="M31 10 H41 V58 H31 Z M6 29 H66 V39 H6 Z" fill="#ffffff"/>'
         '<path d="M33.5 10 H38.5 V58 H33.5 Z M6 31.5 H66 V36.5 H6 Z" fill="#d6263a"/>')

FLAGS = {
    "spanish": (["#c60b1e", "#ffc400", "#c60b1e"], [1, 2, 1], False),
    "french": (["#1d48b0", "#ffffff", "#e1303c"], [1, 1, 1], True),
    "german": (["#1a1a1a", "#dd1c1c", "#ffce00"], [1, 1, 1], False),
    "italian": (["#0a9a48", "#ffffff", "#d62a36"], [1, 1, 1], True),
    "english": (["#1f3f8f", "#ffffff", "#d6263a"], None, False),
}

EDITIONS = [
    ("Lorvanta Spanish", "spanish"),
    ("Lorvanta French", "french"),
    ("Lorvanta German", "german"),
    ("Lorvanta Italian", "italian"),
    ("Lorvanta Inglés", "english"),
    ("Lorvanta Francés", "french"),
    ("Lorvanta Alemán", "german"),
    ("Lorvanta Italiano", "italian"),
]

FONT = 'font-family="Liberation Sans" font-weight="bold" font-size="20"'


def logo_svg(title, flag):
    colours, weights, vertical = FLAGS[flag]
    if weights:
        defs, fill, extra = "<defs>" + stripes(colours, weights, vertical) + "</defs>", "url(#flag)", ""
    else:
        defs, fill, extra = "", colours[0], UNION
    bar = "".join(f'<rect x="{78 + 22 * i}" y="52" width="18" height="5" rx="2.5" fill="{c}" '
                  f'stroke="#0b1d3d" stroke-width="0.6"/>' for i, c in enumerate(colours))
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="250" height="80" viewBox="0 0 250 80">
  <title>{title}</title>
  {defs}
  <path d="{BUBBLE}" transform="translate(2 2)" fill="#0b1d3d" opacity="0.45"/>
  <path d="{BUBBLE}" fill="{fill}"/>
  {extra}
  <path d="{BUBBLE}" fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linejoin="round"/>
  <text x="77.5" y="43.5" {FONT} fill="#0b1d3d" opacity="0.6">{title}</text>
  <text x="76" y="42" {FONT} fill="#ffffff">{title}</text>
  {bar}
</svg>
"""


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for n, (title, flag) in enumerate(EDITIONS, start=1):
        with open(os.path.join(out_dir, f"{n}.svg"), "w", encoding="utf-8") as f:
            f.write(logo_svg(title, flag))


if __name__ == "__main__":
    main()
