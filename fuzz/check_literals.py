#!/usr/bin/env python3
"""Checks that the clang build of the fuzz targets holds the same Shift-JIS
bytes in its string data as the GCC build of the game.

Every source with non-ASCII literals is compiled again by both builds' own
commands (from their compile_commands.json, at -O0 so that no literal is
dropped). Every ordinary literal of those sources that holds non-ASCII text
must appear, as the code-page-932 bytes of the rewritten copy, in both
objects' data or in neither; the GCC object thereby also checks the rewriting.

    check_literals.py SOURCE_ROOT GCC_BUILD CLANG_SOURCE_ROOT CLANG_BUILD
"""
import concurrent.futures
import json
import os
import shlex
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cp932_literals  # noqa: E402


def data_sections(path):
    with open(path, "rb") as f:
        data = f.read()
    shoff = struct.unpack_from("<Q", data, 0x28)[0]
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    names_at = headers[shstrndx][4]
    for name_offset, kind, _, _, offset, size, *_ in headers:
        start = names_at + name_offset
        name = data[start:data.index(b"\0", start)].decode()
        # 8: no bytes in the file; ".rodata.cst*" hold constants, never texts
        if kind != 8 and name.startswith((".rodata", ".data")) and not name.startswith(".rodata.cst"):
            yield data[offset:offset + size]


SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "0": 0, "a": 7, "b": 8, "f": 12, "v": 11, "\\": 92, '"': 34,
                  "'": 39, "?": 63}


def literal_bytes(body):
    """The bytes of a rewritten literal's text (escapes resolved)."""
    out, i = bytearray(), 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        n = body[i + 1]
        if n in "01234567":
            j = i + 1
            while j < len(body) and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        elif n == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        else:
            out.append(SIMPLE_ESCAPES.get(n, ord(n)))
            i += 2
    return bytes(out)


def expected_literals(path):
    """The Shift-JIS bytes of every ordinary string literal of the source that
    holds non-ASCII text, as the rewritten copy spells them."""
    with open(path, encoding="utf-8") as f:
        original = f.read()
    found = set()
    for a, b, prefix in cp932_literals.literals(original):
        piece = original[a:b]
        if prefix != "" or piece[0] != '"' or all(ord(ch) < 128 for ch in piece):
            continue
        rewritten, _ = cp932_literals.rewrite(piece)
        found.add(literal_bytes(rewritten[1:-1]))
    return found


def object_data(obj):
    return b"\0\0".join(data_sections(obj))


def commands(build):
    """Each source's compile command. A unity build compiles most sources inside a
    generated batch that includes them; such a source gets its batch's command
    with the source in the place of the batch."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    out = {}
    for entry in entries:
        batch = os.path.join(entry["directory"], entry["file"])
        if os.path.basename(os.path.dirname(batch)) != "Unity":
            out[os.path.realpath(batch)] = entry
            continue
        with open(batch, encoding="utf-8") as f:
            included = [line.split('"')[1] for line in f if line.startswith("#include \"")]
        for source in included:
            args = [source if arg == entry["file"] else arg for arg in shlex.split(entry["command"])]
            out[os.path.realpath(source)] = dict(entry, file=source, command=shlex.join(args))
    return out


def without_precompiled_header(args):
    """The command without clang's precompiled header, which was built at the build's own
    optimisation and cannot be used at -O0; its header is still included as text (GCC falls
    back to the text by itself)."""
    out, i = [], 0
    while i < len(args):
        if args[i] == "-Xclang" and i + 3 < len(args) and args[i + 1] == "-include-pch":
            i += 4
            continue
        out.append(args[i])
        i += 1
    return out


def without_dependency_file(args):
    """The command without the dependency file that the build wrote for its own use:
    sources of one unity batch share it, and they are compiled side by side here."""
    out, i = [], 0
    while i < len(args):
        if args[i] in ("-MT", "-MF", "-MQ"):
            i += 2
            continue
        if args[i] not in ("-MD", "-MMD"):
            out.append(args[i])
        i += 1
    return out


def compile_data(entry, out):
    args = without_dependency_file(without_precompiled_header(shlex.split(entry["command"])))
    args[args.index("-o") + 1] = out
    args.append("-O0")
    subprocess.run(args, cwd=entry["directory"], check=True, stderr=subprocess.DEVNULL)
    return object_data(out)


def check_source(root, rel, gcc, clang, scratch):
    """(Shift-JIS literals in both objects, in neither, messages of the differing ones)."""
    ours = compile_data(gcc, os.path.join(scratch, rel.replace("/", "_") + ".gcc.o"))
    theirs = compile_data(clang, os.path.join(scratch, rel.replace("/", "_") + ".clang.o"))
    strings, unused, messages = 0, 0, []
    for text in sorted(expected_literals(os.path.join(root, rel))):
        in_gcc, in_clang = text in ours, text in theirs
        strings += in_gcc and in_clang
        unused += not in_gcc and not in_clang
        if in_gcc != in_clang:
            messages.append("%s: %r only in the %s build" % (rel, text, "GCC" if in_gcc else "clang"))
    return strings, unused, messages


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    root, gcc_build, clang_root, clang_build = (os.path.realpath(a) for a in argv[1:])
    gcc, clang = commands(gcc_build), commands(clang_build)
    files, failures, strings, unused = 0, 0, 0, 0
    pairs = []
    for rel in cp932_literals.sources(root):
        if not rel.startswith("src") or not rel.endswith(".cpp"):
            continue
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            if not cp932_literals.rewrite(f.read())[1]:
                continue
        a, b = gcc.get(os.path.join(root, rel)), clang.get(os.path.join(clang_root, rel))
        if a is None or b is None:
            print("not compiled by both builds:", rel)
            failures += 1
            continue
        pairs.append((rel, a, b))
    # One compiler a core: the sources are independent of each other.
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        results = pool.map(lambda pair: check_source(root, *pair, scratch), pairs)
        for both, neither, messages in results:
            files += 1
            strings += both
            unused += neither
            failures += len(messages)
            for message in messages:
                print(message)
    print("literals: %d files, %d Shift-JIS literals in both builds, %d in neither (not compiled in), %d differing"
          % (files, strings, unused, failures))
    return 0 if failures == 0 and files > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
