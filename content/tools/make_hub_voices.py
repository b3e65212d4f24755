#!/usr/bin/env python3
"""Makes the school hub's voices named in data/gakuen_voice.csv, and those of game_start.scr.

The adventurers greet the party when it comes back to the hub (for no quest,
or for the quest accepted) and say a line when the shop opens. Each voice is
spoken by espeak-ng with the adventurer's own voice settings of
make_party_voices.py and encoded to Ogg Vorbis by sox. The results are
committed, so the build needs none of these tools.

    content/tools/make_hub_voices.py      # writes content/voice/<chara>_hub*.ogg, <chara>_shop*.ogg

Needs the Debian packages sox, libsox-fmt-all (Ogg Vorbis output) and espeak-ng.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_party_voices import SPEAKERS, VOICE  # noqa: E402

# file name (without ".ogg"): the line in kana, which espeak-ng reads best.
LINES = {
    "rinsya_hub01": "おかえり！ きょうは どうする？",
    "rinsya_hub02": "じゅんびが できたら もりへ いこう。",
    "rinsya_hub_q1": "もりの ひかりのこと、はやく たしかめなきゃ。",
    "rinsya_hub_q2": "スライムたいじ、がんばろう！",
    "rinsya_shop01": "おかいものだ！",
    "kaede_hub01": "むりは きんもつですよ。",
    "kaede_hub02": "さいきん、もりが さわがしいですね。",
    "kaede_hub_q1": "もりのおく、なにか いやなかんじが します。",
    "kaede_hub_q3": "ひかるこけは もりのおくに はえています。",
    "kaede_shop01": "くすりは おおめに かっておきましょう。",
    "sora_hub01": "いつでも いける。",
    "sora_hub_q2": "スライムか。ゆだんは しない。",
    "sora_shop01": "あたらしい けん、みていくか。",
    # The lines of game_start.scr, numbered from 401 as data/serifcount.csv says.
    "kaede0401": "りんしゃ、もりへ いくなら わたしも いく。",
    "rinsya0401": "そらも きてくれるの？ こころづよいな。",
    "kaede0402": "スライムたいじの いらい、うけてきたよ。",
}


def main():
    for tool in ("sox", "espeak-ng"):
        if shutil.which(tool) is None:
            sys.exit(f"make_hub_voices: {tool} is missing (apt-get install sox libsox-fmt-all espeak-ng)")
    os.makedirs(VOICE, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, line in LINES.items():
            voice, pitch, speed = SPEAKERS[name.split("_")[0].rstrip("0123456789")]
            raw = os.path.join(tmp, name + ".wav")
            subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, line], check=True)
            subprocess.run(["sox", raw, "-C", "3", os.path.join(VOICE, name + ".ogg"), "gain", "-n", "-3"], check=True)


if __name__ == "__main__":
    main()
