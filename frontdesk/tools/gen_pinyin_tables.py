#!/usr/bin/env python3
"""Writes the client's two pinyin tables from the Unicode character
database's readings (Debian's unicode-data: Unihan_Readings.txt.bz2):

  base/helpers/pinyin_initials.txt   one line per initial letter: the letter, a space,
                           then every character with a reading of that
                           initial (UTF-8; the build scrambles it into
                           pytable.txt)
  base/helpers/pinyin_syllables.inc  the syllable of every GB2312 character by its
                           area-position code: level-1 characters (stored in
                           pinyin order) as ranges, level-2 one by one

Run it by hand when the readings should change; its output is committed.
"""
import bz2
import sys
import unicodedata
from pathlib import Path

READINGS = Path("/usr/share/unicode/Unihan_Readings.txt.bz2")
FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013")


def toneless(reading):
    text = unicodedata.normalize("NFD", reading.lower())
    text = text.replace("u\u0308", "v")
    return "".join(c for c in text if "a" <= c <= "z")


def load_readings():
    primary, every = {}, {}
    with bz2.open(READINGS, "rt", encoding="utf-8") as source:
        for line in source:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field not in FIELDS:
                continue
            char = chr(int(code[2:], 16))
            if ord(char) > 0xFFFF:
                continue
            syllables = []
            for part in value.split():
                part = part.split(":", 1)[-1]
                syllables.extend(toneless(s) for s in part.split(","))
            syllables = [s for s in syllables if s]
            every.setdefault(char, set()).update(syllables)
            if field == "kMandarin" and syllables:
                primary[char] = syllables[0]
    return primary, every


def gb_char(area, position):
    try:
        return bytes([area + 0xA0, position + 0xA0]).decode("gb2312")
    except UnicodeDecodeError:
        return None


def longest_ordered_run(keys):
    """Indexes of one longest non-decreasing subsequence of keys."""
    import bisect
    tails, tail_index, previous = [], [], [-1] * len(keys)
    for index, key in enumerate(keys):
        place = bisect.bisect_right(tails, key)
        if place > 0:
            previous[index] = tail_index[place - 1]
        if place == len(tails):
            tails.append(key)
            tail_index.append(index)
        else:
            tails[place] = key
            tail_index[place] = index
    chosen, index = set(), tail_index[-1] if tail_index else -1
    while index >= 0:
        chosen.add(index)
        index = previous[index]
    return chosen


def level1_ranges(primary):
    # Level 1 is stored in pinyin order: the characters whose main reading
    # keeps that order give the ranges; a character out of order (a second
    # reading decided its place) takes the syllable of the range it lies in.
    codes = []
    for area in range(16, 56):
        for position in range(1, 95):
            if area == 55 and position > 89:
                break
            char = gb_char(area, position)
            if char is not None:
                codes.append((area * 100 + position, primary.get(char, "")))
    keys = [reading or "~" for _, reading in codes]
    ordered = longest_ordered_run(keys)
    ranges, current = [], ""
    for index, (code, _) in enumerate(codes):
        if index in ordered:
            current = keys[index]
        if not ranges or ranges[-1][1] != current:
            ranges.append((code, current))
    return ranges


def level2_entries(primary):
    entries = []
    for area in range(56, 88):
        for position in range(1, 95):
            char = gb_char(area, position)
            entries.append(primary.get(char, "") if char else "")
    return entries


def write_initials(path, every):
    by_letter = {}
    for char, syllables in sorted(every.items()):
        if not unicodedata.name(char, "").startswith("CJK"):
            continue
        for letter in {s[0] for s in syllables}:
            by_letter.setdefault(letter, []).append(char)
    with open(path, "w", encoding="utf-8") as out:
        for letter in sorted(by_letter):
            out.write(letter + " " + "".join(by_letter[letter]) + "\n")


def write_syllables(path, ranges, entries):
    with open(path, "w", encoding="utf-8") as out:
        out.write("// Written by tools/gen_pinyin_tables.py; do not edit.\n")
        out.write("// Level-1 GB2312 characters: first area-position code of each syllable's range.\n")
        out.write("constexpr PinyinRange kPinyinLevel1[] = {\n")
        for code, syllable in ranges:
            out.write('    {%d, "%s"},\n' % (code, syllable.upper()))
        out.write("};\n")
        out.write("// Level-2 GB2312 characters, codes 5601 to 8794, 94 to an area; \"\" none.\n")
        out.write("constexpr const char* kPinyinLevel2[] = {\n")
        for start in range(0, len(entries), 12):
            row = entries[start:start + 12]
            out.write("    " + " ".join('"%s",' % s.upper() for s in row) + "\n")
        out.write("};\n")


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "base" / "helpers"
    primary, every = load_readings()
    write_initials(folder / "pinyin_initials.txt", every)
    write_syllables(folder / "pinyin_syllables.inc", level1_ranges(primary), level2_entries(primary))


if __name__ == "__main__":
    main()
