#!/usr/bin/env python3
"""Makes the system screens' sounds with the synthesiser of make_sounds.py:

    akogisawayaka.ogg  the staff roll's music: a slow, warm piece in F major
    paper00.wav        the manual's page turn: a short brushed rustle

    content/tools/make_system_sounds.py     # writes into content/music

Needs the Debian packages sox and libsox-fmt-all (Ogg Vorbis output).
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as ms  # noqa: E402

BPM = 72
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# F major, eight bars: F Am Bb C | Dm Bb Gm C
CHORDS = [
    ("F2", ["F3", "A3", "C4"]), ("A2", ["A3", "C4", "E4"]), ("A#2", ["A#3", "D4", "F4"]), ("C3", ["C4", "E4", "G4"]),
    ("D2", ["D4", "F4", "A4"]), ("A#2", ["A#3", "D4", "F4"]), ("G2", ["G3", "A#3", "D4"]), ("C3", ["C4", "E4", "G4"]),
]
MELODY = [
    (0, "A4", 2), (2, "C5", 1), (3, "F5", 1), (4, "E5", 3), (7, "C5", 1),
    (8, "D5", 2), (10, "F5", 1), (11, "D5", 1), (12, "C5", 4),
    (16, "A4", 2), (18, "D5", 1), (19, "F5", 1), (20, "F5", 2), (22, "E5", 1), (23, "D5", 1),
    (24, "D5", 2), (26, "E5", 1), (27, "G5", 1), (28, "F5", 4),
]


def make_ending(path, tmp):
    length = len(CHORDS) * BAR
    track = ms.Track(length)
    pad = ((1, 1.0), (2, 0.3), (3, 0.12))
    for bar, (bass, chord) in enumerate(CHORDS):
        t0 = bar * BAR
        for i, name in enumerate(chord):
            track.add(t0, ms.tone(ms.note_freq(name), BAR + 0.4, pad, attack=0.6, release=0.8, vibrato=0.002),
                      pan=(-0.4, 0.0, 0.4)[i], gain=0.11, wrap=True)
        track.add(t0, ms.tone(ms.note_freq(bass), BAR, ((1, 1.0), (2, 0.3)), attack=0.02, release=0.4, decay=0.6),
                  gain=0.32, wrap=True)
        for step in range(4):
            name = chord[(step + bar) % 3]
            track.add(t0 + step * BEAT, ms.pluck(ms.note_freq(name) * 2, 1.2, damping=0.996, seed=bar * 4 + step),
                      pan=0.3, gain=0.12, wrap=True)
    for beat, name, beats in MELODY:
        track.add(beat * BEAT, ms.tone(ms.note_freq(name), beats * BEAT + 0.3, ((1, 1.0), (2, 0.2), (3, 0.1)),
                                       attack=0.03, release=0.3, decay=0.7, vibrato=0.005), gain=0.28, wrap=True)
    dry = os.path.join(tmp, "ending_dry.wav")
    ms.write_wav(dry, track)
    triple = os.path.join(tmp, "ending_triple.wav")
    ms.sox(dry, dry, dry, triple)
    wet = os.path.join(tmp, "ending_wet.wav")
    ms.sox(triple, wet, "gain", "-4", "reverb", "45", "50", "90", "trim", str(length), str(length), "lowpass", "8000",
           "gain", "-n", "-1")
    ms.sox(wet, "-C", "4", path)


def make_page_turn(path, tmp):
    track = ms.Track(0.32)
    track.add(0.0, ms.noise(0.3, seed=41, decay=9.0, smooth=0.55), gain=0.5)
    track.add(0.05, ms.noise(0.2, seed=42, decay=14.0, smooth=0.7), pan=0.3, gain=0.35)
    raw = os.path.join(tmp, "paper_raw.wav")
    ms.write_wav(raw, track, peak=0.7)
    ms.sox(raw, "-b", "16", path, "highpass", "900", "lowpass", "7000", "fade", "0.01", "0.32", "0.12")


def main():
    if shutil.which("sox") is None:
        sys.exit("make_system_sounds: sox is missing (apt-get install sox libsox-fmt-all)")
    os.makedirs(ms.MUSIC, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        make_ending(os.path.join(ms.MUSIC, "akogisawayaka.ogg"), tmp)
        make_page_turn(os.path.join(ms.MUSIC, "paper00.wav"), tmp)


if __name__ == "__main__":
    main()
