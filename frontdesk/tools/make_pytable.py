#!/usr/bin/env python3
"""Writes pytable.txt, the initials table as the client ships it: the lines
of base/helpers/pinyin_initials.txt as UTF-16LE text with a byte-order mark, stored
under the client's byte-wise transform (ScramblePinyinTable)."""
import sys

KEY, SHIFT = 0x5C, 0x17


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as lines:
        text = "".join(line.rstrip("\n") + "\r\n" for line in lines)
    plain = b"\xff\xfe" + text.encode("utf-16-le")
    with open(target, "wb") as out:
        out.write(bytes(((b ^ KEY) + SHIFT) & 0xFF for b in plain))


if __name__ == "__main__":
    main()
