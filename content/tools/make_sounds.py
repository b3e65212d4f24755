#!/usr/bin/env python3
"""Makes the demo's music, sound effects and sample voices.

Everything is synthesised here: the music and the effects by the small
synthesiser below (Python's standard library only), then shaped and encoded to
Ogg Vorbis by sox; the sample voices are spoken by espeak-ng. Nothing is
downloaded. The results are committed, so the build needs none of these tools.

    content/tools/make_sounds.py            # writes content/music and content/voice

Needs the Debian packages sox, libsox-fmt-all (Ogg Vorbis output) and espeak-ng.
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

RATE = 44100
CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MUSIC = os.path.join(CONTENT, "music")
VOICE = os.path.join(CONTENT, "voice")


# --- a small synthesiser ------------------------------------------------------

def note_freq(name):
    """'A4' -> 440.0; sharps as 'C#4'."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    semis = steps[pitch[0]] + (1 if pitch[1:] == "#" else 0) + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12)


class Track:
    """A stereo buffer that notes are added into."""

    def __init__(self, seconds):
        self.n = int(seconds * RATE)
        self.left = array.array("d", bytes(8 * self.n))
        self.right = array.array("d", bytes(8 * self.n))

    def add(self, start, samples, pan=0.0, gain=1.0, wrap=False):
        """Adds mono samples at a time in seconds; pan -1 (left) .. 1 (right).
        With wrap, what runs past the end continues from the start (for loops)."""
        gl = gain * math.cos((pan + 1) * math.pi / 4)
        gr = gain * math.sin((pan + 1) * math.pi / 4)
        i0 = int(start * RATE)
        for k, s in enumerate(samples):
            i = i0 + k
            if i >= self.n:
                if not wrap:
                    break
                i %= self.n
            self.left[i] += s * gl
            self.right[i] += s * gr


def envelope(k, n, attack, release):
    t = k / RATE
    total = n / RATE
    e = 1.0
    if t < attack:
        e = t / attack
    if t > total - release:
        e *= max(0.0, (total - t) / release)
    return e


def tone(freq, seconds, harmonics=((1, 1.0),), attack=0.01, release=0.05, decay=0.0, vibrato=0.0):
    """Additive tone: harmonics as (multiple, level); decay in 1/s makes it die away."""
    n = int(seconds * RATE)
    out = array.array("d", bytes(8 * n))
    norm = sum(level for _, level in harmonics)
    for k in range(n):
        t = k / RATE
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t * 2))
        phase = 2 * math.pi * f * t
        s = 0.0
        for mult, level in harmonics:
            s += level * math.sin(phase * mult)
        out[k] = s / norm * envelope(k, n, attack, release) * math.exp(-decay * t)
    return out


def pluck(freq, seconds, damping=0.996, seed=1):
    """Karplus-Strong string."""
    rnd = random.Random(seed)
    period = max(2, int(RATE / freq))
    ring = [rnd.uniform(-1, 1) for _ in range(period)]
    for _ in range(3):  # a softer pick: smooth the excitation
        ring = [(ring[i - 1] + 2 * ring[i] + ring[(i + 1) % period]) / 4 for i in range(period)]
    n = int(seconds * RATE)
    out = array.array("d", bytes(8 * n))
    for k in range(n):
        i = k % period
        j = (k + 1) % period
        s = ring[i]
        ring[i] = damping * 0.5 * (ring[i] + ring[j])
        out[k] = s * envelope(k, n, 0.002, 0.05)
    return out


def noise(seconds, seed, decay=30.0, smooth=0.0):
    """Decaying noise; smooth (0..1) is a one-pole low-pass."""
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out = array.array("d", bytes(8 * n))
    last = 0.0
    for k in range(n):
        v = rnd.uniform(-1, 1)
        last = smooth * last + (1 - smooth) * v
        out[k] = last * math.exp(-decay * k / RATE) * envelope(k, n, 0.001, 0.01)
    return out


def sweep(f0, f1, seconds, harmonics=((1, 1.0),), decay=8.0):
    """A tone gliding from f0 to f1 (exponentially)."""
    n = int(seconds * RATE)
    out = array.array("d", bytes(8 * n))
    phase = 0.0
    norm = sum(level for _, level in harmonics)
    for k in range(n):
        t = k / RATE
        f = f0 * (f1 / f0) ** (t / seconds)
        phase += 2 * math.pi * f / RATE
        s = sum(level * math.sin(phase * mult) for mult, level in harmonics)
        out[k] = s / norm * math.exp(-decay * t) * envelope(k, n, 0.003, 0.02)
    return out


def write_wav(path, track, peak=0.89):
    top = max(1e-9, max(max(map(abs, track.left)), max(map(abs, track.right))))
    scale = peak * 32767 / top
    frames = array.array("h", bytes(4 * track.n))
    for k in range(track.n):
        frames[2 * k] = int(track.left[k] * scale)
        frames[2 * k + 1] = int(track.right[k] * scale)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def sox(*args):
    subprocess.run(["sox", "-R", *args], check=True)  # -R: the same bytes every run


# --- the title music -----------------------------------------------------------

BPM = 96
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# A minor, eight bars that loop: Am F C G | F C Dm E
CHORDS = [
    ("A2", ["A3", "C4", "E4"]),
    ("F2", ["F3", "A3", "C4"]),
    ("C3", ["C4", "E4", "G4"]),
    ("G2", ["G3", "B3", "D4"]),
    ("F2", ["F3", "A3", "C4"]),
    ("C3", ["C4", "E4", "G4"]),
    ("D3", ["D4", "F4", "A4"]),
    ("E2", ["E3", "G#3", "B3"]),
]

# (beat offset within the piece, note, length in beats)
MELODY = [
    (0, "E5", 1.5), (1.5, "D5", 0.5), (2, "C5", 1), (3, "B4", 1),
    (4, "A4", 1.5), (5.5, "C5", 0.5), (6, "F5", 2),
    (8, "E5", 1), (9, "G5", 1), (10, "E5", 1), (11, "C5", 1),
    (12, "D5", 3), (15, "B4", 1),
    (16, "C5", 1.5), (17.5, "A4", 0.5), (18, "C5", 1), (19, "F5", 1),
    (20, "E5", 2), (22, "G5", 1), (23, "E5", 1),
    (24, "F5", 1.5), (25.5, "E5", 0.5), (26, "D5", 1), (27, "A4", 1),
    (28, "B4", 2), (30, "G#4", 1), (31, "B4", 1),
]


def make_title_music(path, tmp):
    length = len(CHORDS) * BAR
    track = Track(length)
    pad_harm = ((1, 1.0), (2, 0.35), (3, 0.15), (4, 0.06))
    bell_harm = ((1, 1.0), (2, 0.25), (3, 0.12), (4.2, 0.08))
    for bar, (bass, chord) in enumerate(CHORDS):
        t0 = bar * BAR
        for i, name in enumerate(chord):  # pad, spread across the stereo field
            pad = tone(note_freq(name), BAR + 0.3, pad_harm, attack=0.35, release=0.5, vibrato=0.002)
            track.add(t0, pad, pan=(-0.5, 0.0, 0.5)[i], gain=0.10, wrap=True)
        for beat in (0, 2):  # bass on beats 1 and 3
            b = tone(note_freq(bass), 2 * BEAT, ((1, 1.0), (2, 0.4), (3, 0.1)), attack=0.01, release=0.2, decay=1.2)
            track.add(t0 + beat * BEAT, b, gain=0.35, wrap=True)
        arp = chord + [chord[1], chord[2], chord[0], chord[2], chord[1]]
        for step in range(8):  # eighth-note arpeggio an octave up
            name = arp[step % len(arp)]
            f = note_freq(name) * 2
            p = pluck(f, 0.6, damping=0.994, seed=bar * 8 + step)
            track.add(t0 + step * BEAT / 2, p, pan=0.35, gain=0.13, wrap=True)
        for step in range(8):  # a soft shaker on the off-beats
            if step % 2 == 1:
                track.add(t0 + step * BEAT / 2, noise(0.08, seed=100 + step + bar, decay=45, smooth=0.2),
                          pan=-0.3, gain=0.025, wrap=True)
    for beat, name, beats in MELODY:
        m = tone(note_freq(name), beats * BEAT + 0.25, bell_harm, attack=0.015, release=0.2, decay=1.4,
                 vibrato=0.004)
        track.add(beat * BEAT, m, gain=0.30, wrap=True)

    dry = os.path.join(tmp, "title_dry.wav")
    write_wav(dry, track)
    # Reverb over three rounds and keep the middle one, so that the tail of the
    # end rings on into the start and the piece loops without a seam.
    triple = os.path.join(tmp, "title_triple.wav")
    sox(dry, dry, dry, triple)
    wet = os.path.join(tmp, "title_wet.wav")
    sox(triple, wet, "gain", "-4", "reverb", "35", "50", "80", "trim", str(length), str(length), "lowpass", "9000",
        "gain", "-n", "-1")
    sox(wet, "-C", "4", path)


# --- sound effects ---------------------------------------------------------------

def effect(path, tmp, parts, seconds, extra=()):
    """parts: (start, samples, gain) mixed into one mono-in-stereo effect."""
    track = Track(seconds)
    for start, samples, gain in parts:
        track.add(start, samples, gain=gain)
    raw = os.path.join(tmp, os.path.basename(path) + ".wav")
    write_wav(raw, track, peak=0.8)
    sox(raw, "-C", "4", path, *extra)


def make_effects(tmp):
    bright = ((1, 1.0), (2, 0.3), (3, 0.1))
    fx = {
        # a short bright blip
        "se_click.ogg": ([(0, tone(1318.5, 0.07, bright, attack=0.002, release=0.03, decay=30), 1.0),
                          (0.01, tone(2637, 0.05, ((1, 1.0),), attack=0.002, release=0.02, decay=50), 0.3)],
                         0.09, ()),
        # two falling notes
        "se_cancel.ogg": ([(0, tone(880, 0.07, bright, attack=0.002, release=0.02, decay=20), 1.0),
                           (0.065, tone(587.3, 0.12, bright, attack=0.002, release=0.05, decay=18), 1.0)],
                          0.2, ()),
        # a rising shimmer
        "se_menu_open.ogg": ([(i * 0.035, tone(note_freq(n), 0.18, bright, attack=0.003, release=0.06, decay=14), 0.8)
                              for i, n in enumerate(["C5", "E5", "G5", "C6"])], 0.32, ("reverb", "20")),
        # a soft low fall
        "se_save_cancel.ogg": ([(0, sweep(520, 300, 0.22, ((1, 1.0), (2, 0.2)), decay=9), 1.0)], 0.24, ()),
        # a wooden door: a knock and a creak of noise
        "se_door.ogg": ([(0, tone(110, 0.25, ((1, 1.0), (2, 0.5), (3, 0.3)), attack=0.002, release=0.08, decay=14), 1.0),
                         (0.0, noise(0.5, seed=7, decay=5, smooth=0.85), 0.5),
                         (0.05, sweep(260, 180, 0.4, ((1, 1.0), (3, 0.4), (5, 0.2)), decay=4), 0.25)],
                        0.55, ("lowpass", "2500")),
        # a door that will not open: two rattling clunks
        "se_door_locked.ogg": ([(t, tone(150, 0.09, ((1, 1.0), (2, 0.6), (4, 0.3)), attack=0.001, release=0.03, decay=35), 1.0)
                                for t in (0, 0.11)] +
                               [(t, noise(0.08, seed=11 + i, decay=40, smooth=0.5), 0.4) for i, t in enumerate((0, 0.11))],
                               0.25, ("lowpass", "3000")),
        # a footstep
        "se_walk.ogg": ([(0, noise(0.12, seed=3, decay=35, smooth=0.7), 1.0),
                         (0, tone(90, 0.08, ((1, 1.0),), attack=0.001, release=0.03, decay=40), 0.6)],
                        0.13, ("lowpass", "1800")),
        # bumping into a wall: a dull thump
        "se_wall.ogg": ([(0, sweep(140, 60, 0.2, ((1, 1.0), (2, 0.3)), decay=18), 1.0),
                         (0, noise(0.1, seed=5, decay=45, smooth=0.9), 0.6)],
                        0.22, ("lowpass", "1200")),
    }
    for name, (parts, seconds, extra) in fx.items():
        effect(os.path.join(MUSIC, name), tmp, parts, seconds, extra)


# --- sample voices ----------------------------------------------------------------

VOICES = {
    # file: (espeak-ng voice, pitch, speed, line)
    "rinsya_sample.ogg": ("ja+f2", 62, 150, "わたしはリンシャ。きょうも、いっしょにがんばろうね。"),
    "kaede_sample.ogg": ("ja+f4", 48, 140, "カエデです。あんないは、まかせてください。"),
    # the title calls of data.ini's [title] voice
    "title01.ogg": ("ja+f2", 62, 140, "ミレーヴァへ、ようこそ。"),
    "title02.ogg": ("ja+f4", 48, 135, "さあ、ぼうけんを、はじめましょう。"),
}


def make_voices(tmp):
    for name, (voice, pitch, speed, line) in VOICES.items():
        raw = os.path.join(tmp, name + ".wav")
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, line], check=True)
        sox(raw, "-C", "3", os.path.join(VOICE, name), "gain", "-n", "-3")


def main():
    for tool in ("sox", "espeak-ng"):
        if shutil.which(tool) is None:
            sys.exit(f"make_sounds: {tool} is missing (apt-get install sox libsox-fmt-all espeak-ng)")
    os.makedirs(MUSIC, exist_ok=True)
    os.makedirs(VOICE, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        make_effects(tmp)
        make_voices(tmp)
        make_title_music(os.path.join(MUSIC, "houkaisurushiro.ogg"), tmp)


if __name__ == "__main__":
    main()
