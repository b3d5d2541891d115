#!/usr/bin/env python3
"""Fails on an include or a call that runs up the client's order of areas.

Usage: check_include_layers.py <frontdesk folder>

The order is frontdesk/areas.txt, bottom first. Every source, header and
test under frontdesk/ (the layouts, language files and settings aside) is of
the area of its first folder; its includes written "area/file" relative to
frontdesk/ may name its own area or one below it. The tests in an area's
tests/ folder stand above every area, as the test kit (testkit/) and the
shared fixtures (tests/) do: they drive an area inside the whole client
(its main window, its start-up), so they may include any area. A folder
with sources that the order does not name,
an upward include that areas.txt does not list as pending, and a pending
entry whose include is gone all fail the check.

A call runs up without an include when a file declares a free function
that only a higher area defines (layer_calls.py reads the declarations and
definitions): the linker would find it above. Such a declaration fails the
check too, unless areas.txt lists it as "pending-call <file> <function>";
a lower area reaches a higher one through a window message or an interface
the higher area registers at start-up instead.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layer_calls  # noqa: E402

DATA_FOLDERS = {"ResCfg", "I18N", "config"}
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc", ".def")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def read_order(path):
    order, pending, pending_calls = [], set(), set()
    for line in open(path, encoding="utf-8"):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "pending" and len(words) == 3:
            pending.add((words[1], words[2]))
        elif words[0] == "pending-call" and len(words) == 3:
            pending_calls.add((words[1], words[2]))
        elif len(words) == 1:
            order.append(words[0])
        else:
            sys.exit(f"areas.txt: cannot read line: {line.strip()}")
    return order, pending, pending_calls


def upward_calls(sources, rank, pending_calls):
    """Failures for declarations of functions that only a higher area
    defines; `sources` maps each non-test source path to its text."""
    declared, defined_in = [], {}
    for path, text in sources.items():
        area = path.split("/")[0]
        declarations, definitions = layer_calls.scan(text)
        declared.extend((path, area, name) for name in declarations)
        for name in definitions:
            defined_in.setdefault(name, set()).add(area)
    failures, seen = [], set()
    for path, area, name in sorted(declared):
        areas = defined_in.get(name)
        if not areas or min(rank[a] for a in areas) <= rank[area]:
            continue
        if (path, name) in pending_calls:
            seen.add((path, name))
            continue
        above = ", ".join(sorted(a + "/" for a in areas))
        failures.append(f"{path}: declares {name}, which only {above} defines above {area}/ in areas.txt")
    for path, name in sorted(pending_calls - seen):
        failures.append(f"areas.txt: pending-call {path} {name} no longer runs up (remove the entry)")
    return failures


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(__file__)))
    order, pending, pending_calls = read_order(os.path.join(root, "areas.txt"))
    rank = {area: index for index, area in enumerate(order)}
    failures, seen_pending, sources = [], set(), {}
    for folder, dirs, names in os.walk(root):
        relative_folder = os.path.relpath(folder, root)
        top = relative_folder.split(os.sep)[0]
        if top in DATA_FOLDERS:
            dirs[:] = []
            continue
        for name in sorted(names):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.normpath(os.path.join(relative_folder, name)).replace(os.sep, "/")
            area = path.split("/")[0]
            if "/" not in path:
                failures.append(f"{path}: a source outside every area")
                continue
            if area not in rank:
                failures.append(f"{path}: folder {area}/ is not in areas.txt")
                continue
            is_test = "/tests/" in path
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                text = source.read()
            if not is_test:
                sources[path] = text
            for included in INCLUDE.findall(text):
                target = included.split("/")[0]
                if "/" not in included or target not in rank or target == area:
                    continue
                if not os.path.exists(os.path.join(root, included)):
                    continue
                if is_test:
                    continue
                if rank[target] <= rank[area]:
                    continue
                if (path, included) in pending:
                    seen_pending.add((path, included))
                    continue
                failures.append(f"{path}: includes {included}, but {target}/ is above {area}/ in areas.txt")
    for path, included in sorted(pending - seen_pending):
        failures.append(f"areas.txt: pending {path} {included} no longer runs up (remove the entry)")
    failures += upward_calls(sources, rank, pending_calls)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} include(s) or call(s) against the order of areas.txt")
        return 1
    print(f"includes and calls follow the order of areas.txt ({len(order)} areas, "
          f"{len(pending)} pending includes, {len(pending_calls)} pending calls)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
