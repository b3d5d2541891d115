#!/usr/bin/env python3
"""The layering check (tools/check_include_layers.py) on small trees of two
areas, base below shell: what a call up the order hidden behind a
declaration looks like to it, and what it lets pass.

Usage: layer_check_test.py <frontdesk folder>
"""
import os
import subprocess
import sys
import tempfile
import unittest

FRONTDESK = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
CHECK = os.path.join(FRONTDESK, "tools", "check_include_layers.py")


def run_check(files, pending=""):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "areas.txt"), "w", encoding="utf-8") as areas:
            areas.write("base\nshell\n" + pending)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                source.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


UPPER = "#include \"base/lower.h\"\n\nvoid RaiseDialog(int kind) {\n  (void)kind;\n}\n"


class LayerCheckTest(unittest.TestCase):
    def test_a_lower_declaration_of_a_function_only_a_higher_area_defines_fails(self):
        cases = {
            "a free function in a header": (
                {"base/lower.h": "#pragma once\nvoid RaiseDialog(int kind);\n", "shell/upper.cpp": UPPER},
                "base/lower.h", "RaiseDialog"),
            "a namespace's function defined qualified": (
                {"base/lower.h": "#pragma once\nnamespace dialogs {\nint Pick(const char* name, int* chosen);\n}\n",
                 "shell/upper.cpp": "int dialogs::Pick(const char*, int* chosen) {\n  return *chosen;\n}\n"},
                "base/lower.h", "dialogs::Pick"),
            "a declaration over two lines in a source": (
                {"base/lower.cpp": "// the dialog above\nvoid RaiseDialog(\n    int kind);\nvoid Caller() { RaiseDialog(1); }\n",
                 "shell/upper.cpp": UPPER},
                "base/lower.cpp", "RaiseDialog"),
        }
        for case, (files, lower_file, name) in cases.items():
            with self.subTest(case):
                code, out = run_check(files)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{lower_file}: declares {name}, which only shell/ defines", out)

    def test_what_does_not_run_up_passes(self):
        cases = {
            "defined in its own area": {"base/lower.h": "#pragma once\nvoid RaiseDialog(int kind);\n",
                                         "base/lower.cpp": "#include \"base/lower.h\"\nvoid RaiseDialog(int) {}\n",
                                         "shell/upper.cpp": "#include \"base/lower.h\"\nvoid Use() { RaiseDialog(2); }\n"},
            "a member of a class": {"base/lower.h": "#pragma once\nclass Box {\n public:\n  void RaiseDialog(int kind);\n};\n",
                                    "shell/upper.cpp": "void RaiseDialog(int kind) { (void)kind; }\n"},
            "a higher area's file-local function": {
                "base/lower.h": "#pragma once\nvoid RaiseDialog(int kind);\n",
                "shell/upper.cpp": "namespace {\nvoid RaiseDialog(int) {}\n}\nstatic int Other(int x) { return x; }\n"},
            "a declaration in a higher area of a lower one's function": {
                "base/lower.cpp": "void RaiseDialog(int) {}\n",
                "shell/upper.h": "#pragma once\nvoid RaiseDialog(int kind);\n"},
            "calls and variables that look like declarations": {
                "base/lower.cpp": "#include <string>\nstatic std::string name(\"x\");\nvoid Run() {\n  RaiseDialog(3);\n}\n",
                "shell/upper.cpp": UPPER},
        }
        for case, files in cases.items():
            with self.subTest(case):
                code, out = run_check(files)
                self.assertEqual(code, 0, out)

    def test_a_pending_call_passes_while_it_runs_up_and_fails_once_it_is_gone(self):
        files = {"base/lower.h": "#pragma once\nvoid RaiseDialog(int kind);\n", "shell/upper.cpp": UPPER}
        code, out = run_check(files, "pending-call base/lower.h RaiseDialog\n")
        self.assertEqual(code, 0, out)
        self.assertIn("1 pending calls", out)
        files["base/lower.h"] = "#pragma once\n"
        code, out = run_check(files, "pending-call base/lower.h RaiseDialog\n")
        self.assertEqual(code, 1, out)
        self.assertIn("pending-call base/lower.h RaiseDialog no longer runs up", out)

    def test_an_upward_include_still_fails(self):
        code, out = run_check({"base/lower.cpp": "#include \"shell/upper.h\"\n", "shell/upper.h": "#pragma once\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("base/lower.cpp: includes shell/upper.h, but shell/ is above base/", out)


if __name__ == "__main__":
    unittest.main()
