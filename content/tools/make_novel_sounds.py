#!/usr/bin/python3
"""Makes the music and voices of the demo scenario.

    content/tools/make_novel_sounds.py     # writes content/music and content/voice

The two pieces of music come from the small synthesiser of make_sounds.py; the
voices are spoken by espeak-ng in Japanese and named as the scenario numbers
them (chara id, four digits, ".ogg"; the first number of a script comes from
data/serifcount.csv). Needs sox, libsox-fmt-all and espeak-ng.
"""
import os
import subprocess
import tempfile

from make_sounds import MUSIC, VOICE, Track, note_freq, pluck, sox, tone, write_wav


def make_piece(path, tmp, bpm, chords, melody, bell):
    beat = 60.0 / bpm
    bar = 4 * beat
    length = len(chords) * bar
    track = Track(length)
    pad_harm = ((1, 1.0), (2, 0.3), (3, 0.12))
    for n, (bass, chord) in enumerate(chords):
        t0 = n * bar
        for i, name in enumerate(chord):
            track.add(t0, tone(note_freq(name), bar + 0.3, pad_harm, attack=0.4, release=0.5, vibrato=0.002),
                      pan=(-0.5, 0.0, 0.5)[i], gain=0.10, wrap=True)
        track.add(t0, tone(note_freq(bass), bar, ((1, 1.0), (2, 0.3)), attack=0.02, release=0.3, decay=0.8),
                  gain=0.30, wrap=True)
        for step in range(4):
            name = chord[(step * 2) % 3]
            track.add(t0 + step * beat, pluck(note_freq(name) * 2, 0.8, damping=0.995, seed=n * 4 + step),
                      pan=0.3, gain=0.12, wrap=True)
    for at, name, beats in melody:
        track.add(at * beat, tone(note_freq(name), beats * beat + 0.3, bell, attack=0.02, release=0.25, decay=1.0,
                                  vibrato=0.004), gain=0.26, wrap=True)
    dry = os.path.join(tmp, "dry.wav")
    write_wav(dry, track)
    triple, wet = os.path.join(tmp, "triple.wav"), os.path.join(tmp, "wet.wav")
    sox(dry, dry, dry, triple)
    sox(triple, wet, "gain", "-4", "reverb", "40", "50", "90", "trim", str(length), str(length), "gain", "-n", "-2")
    sox(wet, "-C", "3", path)


BELL = ((1, 1.0), (2, 0.25), (3, 0.1))
# An easy after-school piece in F major, and a slower evening one.
SCHOOL = (104, [("F2", ["F3", "A3", "C4"]), ("D2", ["D3", "F3", "A3"]), ("A#2", ["A#3", "D4", "F4"]),
                ("C3", ["C4", "E4", "G4"])] * 2,
          [(0, "C5", 1), (1, "A4", 1), (2, "C5", 1), (3, "F5", 1), (4, "E5", 2), (6, "D5", 2),
           (8, "D5", 1), (9, "F5", 1), (10, "A#4", 2), (12, "C5", 1), (13, "D5", 1), (14, "E5", 2),
           (16, "F5", 1.5), (17.5, "E5", 0.5), (18, "D5", 1), (19, "C5", 1), (20, "A4", 2), (22, "D5", 2),
           (24, "A#4", 1), (25, "D5", 1), (26, "F5", 2), (28, "E5", 3), (31, "C5", 1)])
EVENING = (76, [("D2", ["D3", "F3", "A3"]), ("A#1", ["A#2", "D3", "F3"]), ("F2", ["F3", "A3", "C4"]),
                ("C2", ["C3", "E3", "G3"])] * 2,
           [(0, "A4", 2), (2, "F4", 1), (3, "G4", 1), (4, "A4", 3), (8, "D5", 2), (10, "C5", 1), (11, "A4", 1),
            (12, "G4", 4), (16, "F4", 2), (18, "A4", 1), (19, "C5", 1), (20, "D5", 3), (24, "C5", 2),
            (26, "A4", 1), (27, "G4", 1), (28, "E4", 4)])

# file: (espeak-ng voice, pitch, speed, line): the first lines of each character in each script
RINSYA, KAEDE = ("ja+f2", 62, 150), ("ja+f4", 48, 140)
VOICES = {
    "rinsya0001.ogg": (RINSYA, "ねえ、まだかえらないの？　もう、みんないっちゃったよ。"),
    "rinsya0002.ogg": (RINSYA, "よりみち？　いいね、わたしもいく！"),
    "kaede0001.ogg": (KAEDE, "リンシャこそ。わたしはね、ちょっとよりみちしたいばしょがあるんです。"),
    "kaede0002.ogg": (KAEDE, "ふふ、そういうとおもいました。"),
    "rinsya0101.ogg": (RINSYA, "わあ。すごい、まちがぜんぶオレンジいろ！"),
    "kaede0101.ogg": (KAEDE, "でしょう？　このじかんだけの、とくべつなけしきなんです。"),
    "kaede0201.ogg": (KAEDE, "ここ、わたしのひみつのばしょなんです。"),
    "rinsya0201.ogg": (RINSYA, "こんなところに、まどぎわのせきがあったんだ。"),
    "rinsya0301.ogg": (RINSYA, "ねえカエデ、またあしたも、よりみちしようね。"),
    "kaede0301.ogg": (KAEDE, "はい。やくそくです。"),
}


def main():
    with tempfile.TemporaryDirectory() as tmp:
        make_piece(os.path.join(MUSIC, "bgm_school.ogg"), tmp, *SCHOOL, BELL)
        make_piece(os.path.join(MUSIC, "bgm_evening.ogg"), tmp, *EVENING, BELL)
        for name, ((voice, pitch, speed), line) in VOICES.items():
            raw = os.path.join(tmp, name + ".wav")
            subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, line], check=True)
            sox(raw, "-C", "3", os.path.join(VOICE, name), "gain", "-n", "-3")


if __name__ == "__main__":
    main()
