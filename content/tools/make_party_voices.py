#!/usr/bin/env python3
"""Makes the battle voices of the three adventurers of data/boukensya.csv.

Each adventurer has voices for taking damage, fainting, being revived and
winning; they are spoken by espeak-ng in the adventurer's own pitch and speed
and encoded to Ogg Vorbis by sox. Nothing is downloaded; the results are
committed, so the build needs none of these tools.

    content/tools/make_party_voices.py      # writes content/voice/<chara>_<kind>NN.ogg

Needs the Debian packages sox, libsox-fmt-all (Ogg Vorbis output) and espeak-ng.
"""
import os
import shutil
import subprocess
import sys
import tempfile

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
VOICE = os.path.join(CONTENT, "voice")

# character name: (espeak-ng voice, pitch, speed)
SPEAKERS = {
    "rinsya": ("ja+f2", 62, 160),
    "kaede": ("ja+f4", 48, 145),
    "sora": ("ja+m3", 40, 150),
}

# Lines in kana: espeak-ng reads kana far better than kanji.
LINES = {
    "rinsya": {
        "damage01": "くっ！", "damage02": "まだまだ！", "faint01": "ごめん、みんな……",
        "revive01": "ありがとう、もう だいじょうぶ！", "win01": "やったね！", "win02": "このちょうしで いこう！",
    },
    "kaede": {
        "damage01": "きゃっ！", "damage02": "いたた……", "faint01": "あとは、おねがい……",
        "revive01": "たすかりました。", "win01": "けいさんどおりです。", "win02": "ふう、おわりましたね。",
    },
    "sora": {
        "damage01": "ぐっ！", "damage02": "へいきだ！", "faint01": "すまない……",
        "revive01": "おんにきる。", "win01": "みんな、ぶじか？", "win02": "いのりが とどいたな。",
    },
}


def main():
    for tool in ("sox", "espeak-ng"):
        if shutil.which(tool) is None:
            sys.exit(f"make_party_voices: {tool} is missing (apt-get install sox libsox-fmt-all espeak-ng)")
    os.makedirs(VOICE, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for chara, lines in LINES.items():
            voice, pitch, speed = SPEAKERS[chara]
            for kind, line in lines.items():
                name = f"{chara}_{kind}.ogg"
                raw = os.path.join(tmp, name + ".wav")
                subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, line],
                               check=True)
                subprocess.run(["sox", raw, "-C", "3", os.path.join(VOICE, name), "gain", "-n", "-3"], check=True)


if __name__ == "__main__":
    main()
