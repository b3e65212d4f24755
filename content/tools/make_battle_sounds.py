#!/usr/bin/env python3
"""Makes the battle's music and sounds with the synthesiser of make_sounds.py.

Writes into content/music: "bgm_battle.ogg" (the battle music, a loop),
"ME01fanfare.ogg" (victory), "ME02gameover.ogg" (defeat), and the effects the
battle and its skills play: hits, guard, casting, projectiles, healing.

    content/tools/make_battle_sounds.py

Needs the Debian packages sox and libsox-fmt-all. The results are committed.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sounds import (MUSIC, Track, noise, note_freq, sox, sweep, tone,  # noqa: E402
                         write_wav)

BATTLE_BPM = 150
B = 60.0 / BATTLE_BPM
BAR = 4 * B
# D minor, driving: Dm Bb C Am | Dm Bb C A
CHORDS = [("D2", ["D4", "F4", "A4"]), ("A#1", ["A#3", "D4", "F4"]), ("C2", ["C4", "E4", "G4"]),
          ("A1", ["A3", "C4", "E4"]), ("D2", ["D4", "F4", "A4"]), ("A#1", ["A#3", "D4", "F4"]),
          ("C2", ["C4", "E4", "G4"]), ("A1", ["A3", "C#4", "E4"])]
MELODY = [(0, "A5", 0.5), (0.5, "G5", 0.5), (1, "F5", 1), (2, "E5", 0.5), (2.5, "F5", 0.5), (3, "D5", 1),
          (4, "D5", 1), (5, "F5", 1), (6, "A#5", 1.5), (7.5, "A5", 0.5),
          (8, "G5", 1), (9, "E5", 1), (10, "C5", 1), (11, "E5", 1),
          (12, "A5", 2), (14, "G5", 1), (15, "E5", 1),
          (16, "D6", 1), (17, "C6", 0.5), (17.5, "A#5", 0.5), (18, "A5", 1), (19, "F5", 1),
          (20, "F5", 1), (21, "G5", 1), (22, "A#5", 2),
          (24, "C6", 1), (25, "A#5", 1), (26, "A5", 1), (27, "G5", 1),
          (28, "A5", 2), (30, "C#6", 1), (31, "E6", 1)]


def make_battle_music(path, tmp):
    length = len(CHORDS) * BAR
    track = Track(length)
    saw = ((1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25), (5, 0.2))
    for bar, (bass, chord) in enumerate(CHORDS):
        t0 = bar * BAR
        for step in range(8):  # driving eighth-note bass
            b = tone(note_freq(bass) * (2 if step % 2 else 1), B / 2, saw, attack=0.005, release=0.03, decay=4)
            track.add(t0 + step * B / 2, b, gain=0.28, wrap=True)
        for beat in range(4):  # stabs on every beat, a kick on 1 and 3, a snare on 2 and 4
            for i, name in enumerate(chord):
                track.add(t0 + beat * B, tone(note_freq(name), 0.18, saw, attack=0.004, release=0.06, decay=6),
                          pan=(-0.4, 0.0, 0.4)[i], gain=0.07, wrap=True)
            if beat % 2 == 0:
                track.add(t0 + beat * B, sweep(150, 45, 0.2, decay=14), gain=0.5, wrap=True)
            else:
                track.add(t0 + beat * B, noise(0.18, seed=bar * 4 + beat, decay=22, smooth=0.1), gain=0.18,
                          wrap=True)
        for step in range(8):
            track.add(t0 + step * B / 2, noise(0.05, seed=900 + bar * 8 + step, decay=60), pan=0.3, gain=0.05,
                      wrap=True)
    for beat, name, beats in MELODY:
        m = tone(note_freq(name), beats * B + 0.08, ((1, 1.0), (2, 0.45), (3, 0.25), (5, 0.1)), attack=0.01,
                 release=0.08, decay=0.8, vibrato=0.005)
        track.add(beat * B, m, gain=0.22, wrap=True)
    dry = os.path.join(tmp, "battle_dry.wav")
    write_wav(dry, track)
    triple = os.path.join(tmp, "battle_triple.wav")
    sox(dry, dry, dry, triple)
    wet = os.path.join(tmp, "battle_wet.wav")
    sox(triple, wet, "gain", "-4", "reverb", "20", "50", "60", "trim", str(length), str(length), "gain", "-n", "-1")
    sox(wet, "-C", "4", path)


def jingle(path, tmp, notes, seconds, harmonics):
    track = Track(seconds)
    for start, name, beats, gain in notes:
        track.add(start, tone(note_freq(name), beats, harmonics, attack=0.01, release=0.3, decay=1.0, vibrato=0.004),
                  gain=gain)
    raw = os.path.join(tmp, os.path.basename(path) + ".wav")
    write_wav(raw, track, peak=0.8)
    sox(raw, os.path.join(tmp, "wet_" + os.path.basename(path) + ".wav"), "reverb", "40")
    sox(os.path.join(tmp, "wet_" + os.path.basename(path) + ".wav"), "-C", "4", path)


def sound(name, tmp, parts, seconds, pan=0.0):
    track = Track(seconds)
    for start, samples, gain in parts:
        track.add(start, samples, pan=pan, gain=gain)
    raw = os.path.join(tmp, name)
    write_wav(raw, track, peak=0.8)
    sox(raw, "-b", "16", os.path.join(MUSIC, name))


def make_effects(tmp):
    bright = ((1, 1.0), (2, 0.4), (3, 0.2))
    fx = {
        "hit_slash.wav": ([(0, noise(0.16, 3, decay=30, smooth=0.3), 0.7), (0, sweep(1800, 500, 0.12, decay=20), 0.3)], 0.2),
        "hit_blunt.wav": ([(0, sweep(220, 60, 0.2, decay=16), 0.8), (0, noise(0.1, 5, decay=40, smooth=0.6), 0.4)], 0.22),
        "hit_p01_c.wav": ([(0, noise(0.2, 7, decay=25, smooth=0.2), 0.6), (0, sweep(900, 200, 0.18, decay=12), 0.4)], 0.24),
        "guard.wav": ([(0, tone(1400, 0.25, ((1, 1), (2.7, 0.5), (5.1, 0.3)), decay=14), 0.6)], 0.3),
        "cast.wav": ([(0, sweep(300, 1200, 0.5, bright, decay=2), 0.5)], 0.55),
        "fire.wav": ([(0, noise(0.5, 11, decay=6, smooth=0.7), 0.8), (0, sweep(400, 120, 0.4, decay=5), 0.3)], 0.55),
        "fire02.wav": ([(0, noise(0.7, 12, decay=4, smooth=0.8), 0.9)], 0.75),
        "bom00.wav": ([(0, sweep(160, 40, 0.5, decay=6), 0.8), (0, noise(0.5, 13, decay=8, smooth=0.7), 0.6)], 0.55),
        "gun05.wav": ([(0, sweep(120, 50, 0.35, decay=8), 0.7), (0.02, noise(0.3, 14, decay=12, smooth=0.8), 0.6)], 0.4),
        "shoot19.wav": ([(0, sweep(2400, 300, 0.45, bright, decay=4), 0.5)], 0.5),
        "warp01.wav": ([(0, sweep(200, 1600, 0.6, bright, decay=1.5), 0.4), (0.1, sweep(1600, 200, 0.5, decay=3), 0.3)], 0.7),
        "lightning.wav": ([(0, noise(0.9, 15, decay=3, smooth=0.1), 0.7), (0, sweep(80, 40, 0.9, decay=3), 0.6)], 0.95),
        "freeze04.wav": ([(i * 0.06, tone(2000 + 300 * i, 0.3, ((1, 1), (3, 0.3)), decay=10), 0.3) for i in range(6)], 0.7),
        "ptwiiing.wav": ([(0, sweep(600, 2400, 0.5, bright, decay=2), 0.4),
                          (0.1, tone(note_freq("E6"), 0.5, bright, decay=5), 0.3)], 0.65),
    }
    for name, (parts, seconds) in fx.items():
        sound(name, tmp, parts, seconds)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        make_battle_music(os.path.join(MUSIC, "bgm_battle.ogg"), tmp)
        bell = ((1, 1.0), (2, 0.4), (3, 0.2), (4, 0.1))
        jingle(os.path.join(MUSIC, "ME01fanfare.ogg"), tmp,
               [(0, "C5", 0.2, 0.3), (0.18, "C5", 0.2, 0.3), (0.36, "C5", 0.2, 0.3), (0.54, "C5", 0.6, 0.35),
                (1.14, "G#4", 0.6, 0.3), (1.74, "A#4", 0.6, 0.3), (2.34, "C5", 0.3, 0.35), (2.7, "A#4", 0.2, 0.3),
                (2.9, "C5", 1.6, 0.4), (2.9, "E4", 1.6, 0.2), (2.9, "G4", 1.6, 0.2)], 5.0, bell)
        jingle(os.path.join(MUSIC, "ME02gameover.ogg"), tmp,
               [(0, "A4", 0.8, 0.3), (0.8, "F4", 0.8, 0.3), (1.6, "D4", 0.8, 0.3), (2.4, "C#4", 2.0, 0.3),
                (2.4, "A3", 2.0, 0.2)], 5.0, ((1, 1.0), (2, 0.2)))
        make_effects(tmp)


if __name__ == "__main__":
    main()
