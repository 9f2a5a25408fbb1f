#!/usr/bin/env python3
"""Writes click.wav: the short button click, 582 bytes, PCM mono 16-bit 44100 Hz.

A 2.4 kHz tone with a slight downward sweep, a 12-sample raised-cosine attack and an
exponential decay that reaches silence at the last sample, so the click never pops.
The output is deterministic (no noise), so regenerating it gives the same bytes.
"""
import math
import os
import struct
import sys

RATE = 44100
SAMPLES = 269  # 538 data bytes
PEAK = 0.55 * 32767
ATTACK = 12


def sample(n):
    t = n / RATE
    freq = 2600.0 - 500.0 * n / SAMPLES
    phase = 2.0 * math.pi * freq * t
    tone = math.sin(phase) + 0.25 * math.sin(2.0 * phase)
    attack = 0.5 - 0.5 * math.cos(math.pi * min(n, ATTACK) / ATTACK)
    decay = math.exp(-n / 55.0)
    # The last few samples fade to exactly zero.
    tail = min(1.0, (SAMPLES - 1 - n) / 24.0)
    return int(round(PEAK * attack * decay * tail * tone / 1.25))


def wave_bytes():
    data = b"".join(struct.pack("<h", sample(n)) for n in range(SAMPLES))
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "click.wav")
    data = wave_bytes()
    assert len(data) == 582, len(data)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
