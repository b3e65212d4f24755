#!/usr/bin/env python3
"""Checks that every flag and value of the demo's content has one purpose.

content/flags.csv gives each purpose its ranges of flag numbers and value
names. This reads every table and script of content/ and fails when a flag or
value is used outside the ranges, when it is set for a purpose its range is not
for, or when two records own the same flag (two skits with one read flag, two
dungeon events with one done flag, ...). Reading a flag (a required flag, a
condition in a script) is allowed for any declared flag.

Usage: check_flags.py [content folder]   (default: the repository's content/)
"""
import csv
import glob
import os
import re
import sys

FLAG_IN_SCRIPT = re.compile(r"@(\d+)")
SET_FLAG = re.compile(r"\[\s*setValue\s+@(\d+)\s*=")
VALUE_IN_SCRIPT = re.compile(r"#([A-Za-z_][A-Za-z0-9_]*)")
SET_VALUE = re.compile(r"\[\s*setValue\s+#([A-Za-z_][A-Za-z0-9_]*)\s*=")
GIMMICK_KINDS = ("switch", "gswitch", "lever")
# Purposes whose flags many places may set (a scenario sets its flag on every route); the
# flags of the others belong to one record each.
SHARED_PURPOSES = ("story", "engine")


class Uses:
    def __init__(self):
        self.owners = {}  # (kind, key) -> list of (purpose, where)
        self.readers = {}  # (kind, key) -> list of where

    def own(self, kind, key, purpose, where):
        if kind == "flag" and number(key) == 0:
            return
        self.owners.setdefault((kind, str(key)), []).append((purpose, where))

    def read(self, kind, key, where):
        if kind == "flag" and number(key) == 0:
            return
        self.readers.setdefault((kind, str(key)), []).append(where)


def number(text):
    match = re.match(r"\s*(-?\d+)", str(text))
    return int(match.group(1)) if match else 0


def rows(path):
    """The CSV rows of a table, without its '#' comment lines."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = [line for line in f if not line.startswith("#") and line.strip()]
    return list(csv.reader(lines))


def cell(row, i):
    return row[i] if i < len(row) else ""


def numbers(text):
    return [number(part) for part in re.split(r"[,#]", text) if part.strip()]


def read_ranges(path):
    """(kind, first, last, purpose) for flags; (kind, name, name, purpose) for named values."""
    ranges = []
    errors = []
    for line_no, row in enumerate(rows(path), 1):
        if len(row) < 4:
            errors.append("%s: row %d has fewer than 4 fields" % (path, line_no))
            continue
        kind, first, last, purpose = (c.strip() for c in row[:4])
        if kind == "flag":
            lo, hi = number(first), number(last)
            if lo <= 0 or hi < lo:
                errors.append("%s: flag range %s-%s is empty" % (path, first, last))
            ranges.append(("flag", lo, hi, purpose))
        elif kind == "value":
            ranges.append(("value", first, last, purpose))
        else:
            errors.append("%s: row %d: kind %r is neither flag nor value" % (path, line_no, kind))
    flags = sorted((r for r in ranges if r[0] == "flag"), key=lambda r: r[1])
    for a, b in zip(flags, flags[1:]):
        if b[1] <= a[2]:
            errors.append("%s: flag ranges %d-%d (%s) and %d-%d (%s) overlap" % (path, a[1], a[2], a[3], b[1], b[2], b[3]))
    return ranges, errors


def purpose_of(ranges, kind, key):
    for r_kind, first, last, purpose in ranges:
        if r_kind != kind:
            continue
        if kind == "flag" and first <= number(key) <= last:
            return purpose
        if kind == "value" and first <= key <= last:
            return purpose
    return None


def scan_script_text(uses, text, where):
    for match in SET_FLAG.finditer(text):
        uses.own("flag", number(match.group(1)), "story", where)
    for match in FLAG_IN_SCRIPT.finditer(text):
        uses.read("flag", number(match.group(1)), where)
    for match in SET_VALUE.finditer(text):
        uses.own("value", match.group(1), "story", where)
    for line in text.splitlines():
        command_part = "".join(re.findall(r"\[[^\]]*\]", line))
        for match in VALUE_IN_SCRIPT.finditer(command_part):
            uses.read("value", match.group(1), where)


def scan_quests(uses, path):
    for row in rows(path):
        if len(row) < 19:
            continue
        where = "quest.csv quest %s" % row[0]
        uses.read("flag", number(row[3]), where)
        uses.own("flag", number(row[11]), "quest", where + " completion")
        uses.own("flag", number(row[12]), "quest", where + " acceptance")
        uses.own("flag", number(row[14]), "quest", where + " acceptance script")


def scan_skits(uses, path):
    for row in rows(path):
        if len(row) < 12:
            continue
        where = "skit.csv skit %s" % row[0]
        for column in (5, 6, 7):
            for flag in numbers(row[column]):
                uses.read("flag", flag, where)
        uses.own("flag", number(row[9]), "skit", where + " read flag")


def scan_dungeon_events(uses, path):
    for row in rows(path):
        if len(row) < 12:
            continue
        where = "dungeon_event.csv room %s event %s" % (row[0], row[1])
        trigger = re.match(r"[a-z]+(\d*)", row[4])
        if trigger and trigger.group(1):
            uses.read("flag", number(trigger.group(1)), where + " trigger")
        uses.read("flag", number(row[7]), where + " required flag")
        if number(row[9]) != 0:
            uses.own("flag", number(row[8]), "event", where + " done flag")
        else:
            uses.read("flag", number(row[8]), where + " done flag")
        if row[5] in GIMMICK_KINDS:
            uses.own("flag", number(row[10]), "gimmick", where + " " + row[5])
        if row[5] in ("text", "scriptstr"):
            scan_script_text(uses, row[6], where)


def scan_read_columns(uses, path, columns):
    name = os.path.basename(path)
    for row in rows(path):
        for column in columns:
            uses.read("flag", number(cell(row, column)), "%s row %s" % (name, cell(row, 0)))


def scan_standing_pictures(uses, path):
    for row in rows(path):
        flag = cell(row, 4).split("#")[0]
        uses.read("flag", number(flag), "tatie.csv %s" % cell(row, 0))


def scan_gallery(uses, path):
    section = None
    settings = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif "=" in line and section == "system":
                key, value = line.split("=", 1)
                settings[key.strip()] = number(value)
    for count, base in (("maxCG", "flagCG"), ("maxEvent", "flagEvent")):
        for i in range(1, settings.get(count, 0) + 1):
            uses.own("flag", settings.get(base, 0) + i, "gallery", "cgevent.ini %s %d" % (base, i))


def scan(content):
    uses = Uses()
    data = os.path.join(content, "data")
    scanners = {
        "quest.csv": lambda p: scan_quests(uses, p),
        "skit.csv": lambda p: scan_skits(uses, p),
        "dungeon_event.csv": lambda p: scan_dungeon_events(uses, p),
        "dungeon.csv": lambda p: scan_read_columns(uses, p, [5]),
        "manual.csv": lambda p: scan_read_columns(uses, p, [4]),
        "option.csv": lambda p: scan_read_columns(uses, p, [6]),
        "option_game.csv": lambda p: scan_read_columns(uses, p, [6]),
        "tatie.csv": lambda p: scan_standing_pictures(uses, p),
        "cgevent.ini": lambda p: scan_gallery(uses, p),
    }
    for name, scanner in scanners.items():
        path = os.path.join(data, name)
        if os.path.exists(path):
            scanner(path)
    for path in sorted(glob.glob(os.path.join(content, "script", "**", "*.scr"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            scan_script_text(uses, f.read(), os.path.relpath(path, content))
    return uses


def check(content):
    table = os.path.join(content, "flags.csv")
    if not os.path.exists(table):
        return ["%s is missing: it gives every flag and value of the content its purpose" % table]
    ranges, errors = read_ranges(table)
    uses = scan(content)
    for (kind, key), owners in sorted(uses.owners.items(), key=lambda item: (item[0][0], number(item[0][1]), item[0][1])):
        declared = purpose_of(ranges, kind, key)
        purposes = sorted({purpose for purpose, _ in owners})
        places = "; ".join("%s (%s)" % (where, purpose) for purpose, where in owners)
        if declared is None:
            errors.append("%s %s is in no range of flags.csv: %s" % (kind, key, places))
        elif len(purposes) > 1:
            errors.append("%s %s is used for %s: %s" % (kind, key, " and ".join(purposes), places))
        elif purposes[0] != declared:
            errors.append("%s %s is used as %s, but flags.csv gives it to %s: %s" % (kind, key, purposes[0], declared, places))
        elif len(owners) > 1 and declared not in SHARED_PURPOSES:
            errors.append("%s %s is owned twice: %s" % (kind, key, places))
    for (kind, key), readers in sorted(uses.readers.items()):
        if purpose_of(ranges, kind, key) is None:
            errors.append("%s %s is in no range of flags.csv: read by %s" % (kind, key, "; ".join(readers)))
    return errors


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    errors = check(content)
    for error in errors:
        print("check_flags: " + error, file=sys.stderr)
    if errors:
        print("check_flags: %d fault(s) in %s" % (len(errors), os.path.normpath(content)), file=sys.stderr)
        return 1
    print("check_flags: every flag and value of %s has one purpose" % os.path.normpath(content))
    return 0


if __name__ == "__main__":
    sys.exit(main())
