#!/usr/bin/env python3
"""tools/check_layers.py on a small fixture tree (tests/fixtures/layers):
it passes as it stands, placing every layer, and fails on each fault planted
in a copy of it.

    python3 tests/test_check_layers.py CHECK_LAYERS FIXTURE
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# (what, {file: text appended, or created}, a line the check must print)
PLANTS = [
    ("a back-include", {"core/Types.h": '#include "main/Main.h"\n'}, "of main/, a layer above core/"),
    ("main including app", {"main/Main.h": '#include "app/Entry.h"\n'}, "of app/, a layer above main/"),
    ("controls including main", {"controls/Hover.h": '#include "main/Main.h"\n'}, "of main/, a layer above controls/"),
    ("a backend including another", {"platform/qt/Controls.cpp": '#include "platform/web/Controls.h"\n'},
     "the qt backend includes platform/web/Controls.h of the web backend"),
    ("the shared layer including a backend", {"platform/Shared.h": '#include "platform/web/Controls.h"\n'},
     "the shared layer includes platform/web/Controls.h of the web backend"),
    ("the program including a backend", {"main/Main.h": '#include "platform/web/Controls.h"\n'},
     "main/ includes platform/web/Controls.h of the web backend"),
    ("a toolkit header in the shared layer", {"platform/Controls.h": "#include <QPainter>\n"},
     "platform/Controls.h: includes the toolkit's header <QPainter>"),
    ("a browser header in the program", {"main/Main.h": "#include <emscripten/emscripten.h>\n"},
     "main/Main.h: includes the browser's header <emscripten/emscripten.h>"),
    ("a toolkit name in the program", {"main/Main.h": "class QWidget;\nQWidget* w = nullptr;\n"},
     "main/Main.h: names the toolkit's QWidget"),
    ("a browser call in the program", {"app/Entry.cpp": "void f() { emscripten::val::global(); }\n"},
     "app/Entry.cpp: names the toolkit's emscripten"),
    ("an .inc included by nobody", {"core/Orphan.inc": "4, 5\n"}, "core/Orphan.inc: left unplaced (included by 0 files"),
    ("an .inc included twice", {"core/Other.cpp": '#include "core/Table.inc"\n'}, "core/Table.inc: left unplaced (included by 2 files"),
    ("sources in no layer", {"ui/Panel.cpp": "int x;\n"}, "ui/Panel.cpp: in no layer"),
    ("an include circle", {"core/A.h": '#include "core/B.h"\n', "core/B.h": '#include "core/A.h"\n'},
     "include circle: core/A -> core/B -> core/A"),
    ("a missing header", {"main/Main.h": '#include "main/Gone.h"\n'}, 'main/Main.h: cannot find "main/Gone.h"'),
]


def run(check, root):
    result = subprocess.run([sys.executable, check, str(root)], capture_output=True, text=True)
    return result.returncode, result.stdout


def main() -> int:
    check, fixture = sys.argv[1], Path(sys.argv[2])
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        clean = Path(tmp) / "clean"
        shutil.copytree(fixture, clean)
        code, out = run(check, clean)
        expected = ["core: Types Math", "platform: Controls qt/Controls web/Controls", "controls: Hover", "main: Main",
                    "app: Entry"]
        if code != 0 or out.splitlines() != expected:
            print(f"FAILED: the clean tree: exit {code}, printed\n{out}")
            failures += 1
        else:
            print("ok   the clean tree passes, every layer placed")
        for n, (what, files, line) in enumerate(PLANTS):
            tree = Path(tmp) / f"plant{n}"
            shutil.copytree(fixture, tree)
            for name, text in files.items():
                path = tree / name
                path.parent.mkdir(parents=True, exist_ok=True)
                with path.open("a", encoding="utf-8") as f:
                    f.write(text)
            code, out = run(check, tree)
            if code != 1 or not any(l.startswith("ERROR: ") and line in l for l in out.splitlines()):
                print(f"FAILED: {what}: exit {code}, no error with '{line}' in\n{out}")
                failures += 1
            else:
                print(f"ok   {what} fails")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
