#!/usr/bin/env python3
"""Makes a copy of the game's sources that clang can build with the same bytes
in its string data as GCC's -fexec-charset=CP932 build.

clang only knows UTF-8 as its execution character set. Every ordinary string
or character literal that holds a non-ASCII character is rewritten in the copy
with octal escapes of that character's code-page-932 bytes, converted by the
same iconv conversion GCC uses ("CP932//TRANSLIT"). u8, u, U and L literals,
raw strings and comments stay as they are, as they do under GCC.

    cp932_literals.py SOURCE_ROOT COPY_ROOT     copy (files rewritten only when changed)
    cp932_literals.py --list SOURCE_ROOT        the sources holding such literals
"""
import os
import shutil
import subprocess
import sys

TREES = ["CMakeLists.txt", "cmake", "src", "resources", "fuzz", "tests/script/script_fixture.h"]
SOURCE_SUFFIXES = (".cpp", ".h", ".inc", ".c")


PREFIXES = ("u8", "u", "U", "L")


def literals(text):
    """Yields (start, end, prefix) of every string and character literal; the
    prefix is "R" for an ordinary raw string."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c in "\"'":
            k = i
            while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
                k -= 1
            prefix = text[k:i]
            if c == "'" and prefix and prefix not in PREFIXES:
                i += 1  # a digit separator (1'000)
                continue
            if c == '"' and prefix.endswith("R") and prefix[:-1] in PREFIXES + ("",):
                close = text.find("(", i)
                delimiter = ")" + text[i + 1:close] + '"'
                j = text.find(delimiter, close)
                end = n if j < 0 else j + len(delimiter)
                yield i, end, "R" if prefix == "R" else prefix
                i = end
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            yield i, j + 1, prefix if prefix in PREFIXES else ""
            i = j + 1
        else:
            i += 1


def to_cp932(chars):
    """The code-page-932 bytes of each character, by iconv as GCC does it."""
    if not chars:
        return {}
    ordered = sorted(chars)
    out = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932//TRANSLIT"], input="\n".join(ordered).encode(),
                         capture_output=True, check=True).stdout.split(b"\n")
    return dict(zip(ordered, out))


def rewrite(text):
    spans = []
    for a, b, prefix in literals(text):
        if prefix not in ("", "R") or all(ord(ch) < 128 for ch in text[a:b]):
            continue
        if prefix == "R":
            raise ValueError("a raw string holds non-ASCII text: " + text[a:b][:40])
        spans.append((a, b))
    if not spans:
        return text, False
    table = to_cp932({ch for a, b in spans for ch in text[a:b] if ord(ch) > 127})
    pieces, last = [], 0
    for a, b in spans:
        pieces.append(text[last:a])
        pieces.append("".join("".join("\\%03o" % byte for byte in table[ch]) if ord(ch) > 127 else ch
                              for ch in text[a:b]))
        last = b
    pieces.append(text[last:])
    return "".join(pieces), True


def sources(root):
    for tree in TREES:
        path = os.path.join(root, tree)
        if os.path.isfile(path):
            yield tree
            continue
        for folder, dirs, files in os.walk(path):
            dirs[:] = [d for d in dirs if d != "corpus"]
            for name in files:
                yield os.path.relpath(os.path.join(folder, name), root)


def copy(root, target):
    wanted = set()
    for rel in sources(root):
        wanted.add(rel)
        src, dst = os.path.join(root, rel), os.path.join(target, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if rel.endswith(SOURCE_SUFFIXES):
            with open(src, encoding="utf-8") as f:
                data = rewrite(f.read())[0].encode("utf-8")
        else:
            with open(src, "rb") as f:
                data = f.read()
        if os.path.exists(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        with open(dst, "wb") as f:
            f.write(data)
        shutil.copymode(src, dst)
    for tree in TREES:  # files gone from the sources go from the copy
        for folder, _, files in os.walk(os.path.join(target, tree)):
            for name in files:
                rel = os.path.relpath(os.path.join(folder, name), target)
                if rel not in wanted:
                    os.remove(os.path.join(target, rel))


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        for rel in sources(argv[2]):
            if rel.startswith("src") and rel.endswith(SOURCE_SUFFIXES):
                with open(os.path.join(argv[2], rel), encoding="utf-8") as f:
                    if rewrite(f.read())[1]:
                        print(rel)
        return 0
    if len(argv) == 3:
        copy(argv[1], argv[2])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
