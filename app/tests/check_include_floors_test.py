"""The include check over app/, run on small app trees: each case adds one file
with one include and names the problem the check must report, or none.
Usage: python3 -B check_include_floors_test.py
"""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_include_floors import problems_in  # noqa: E402

TREE = [
    "model/document.h",
    "model/testing/manual_clock.h",
    "model/tests/document_test.cpp",
    "editor/editor_controller.h",
    "preview/preview_controller.h",
    "views/find/find_bar_view.h",
    "window/window_menu.h",
]

# (the file added, its include, a piece of the problem expected or None)
CASES = [
    ("views/a.cpp", '"model/document.h"', None),
    ("views/a.cpp", "<model/document.h>", None),
    ("views/find/a.cpp", '"find_bar_view.h"', None),
    ("views/find/a.cpp", '"../../model/document.h"', None),
    ("views/a.cpp", "<QString>", None),
    ("views/a.cpp", "<scrivlet/range.h>", None),
    ("views/a.cpp", '"window/window_menu.h"', "may not include window"),
    ("views/a.cpp", "<window/window_menu.h>", "may not include window"),
    ("views/a.cpp", '"../window/window_menu.h"', "may not include window"),
    ("views/find/a.cpp", '"./../../window/window_menu.h"', "may not include window"),
    ("model/a.cpp", "<editor/editor_controller.h>", "may not include editor"),
    ("editor/a.cpp", '"preview/preview_controller.h"', "Include circle"),
    ("model/a.cpp", '"testing/manual_clock.h"', "production code may not include test code"),
    ("model/a.cpp", "<model/testing/manual_clock.h>", "production code may not include test code"),
    ("views/a.cpp", '"model/tests/document_test.cpp"', "production code may not include test code"),
    ("views/a.cpp", '"tests/fixtures.h"', "production code may not include test code"),
    ("model/tests/a_test.cpp", '"testing/manual_clock.h"', None),
    ("views/find/bench/a_bench.cpp", '"testing/manual_clock.h"', None),
    ("unplaced/a.cpp", '"model/document.h"', "is on no floor"),
]


class IncludeCheck(unittest.TestCase):
    def test_cases(self):
        for added, include, expected in CASES:
            with self.subTest(file=added, include=include), tempfile.TemporaryDirectory() as folder:
                app = pathlib.Path(folder)
                for path in TREE:
                    (app / path).parent.mkdir(parents=True, exist_ok=True)
                    (app / path).write_text("#pragma once\n")
                # The preview reaches the editor: an include back closes a circle.
                (app / "preview/preview_controller.h").write_text('#include "editor/editor_controller.h"\n')
                (app / added).parent.mkdir(parents=True, exist_ok=True)
                (app / added).write_text(f"#include {include}\n")
                problems, _ = problems_in(app)
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(expected in problem for problem in problems), problems)


if __name__ == "__main__":
    unittest.main()
