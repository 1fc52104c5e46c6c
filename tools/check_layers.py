#!/usr/bin/env python3
"""Checks the include graph of the sources, layer by layer, bottom up:

    core/  <  platform/  <  controls/  <  main/  <  app/

Every source file (.h, .cpp; an .inc is folded into the one file that
includes it) is placed in exactly one layer and includes only its own layer
and those below. A backend (a folder of platform/, as platform/qt/) never
includes another, and nothing outside it includes it but its own files.
The shared layer (platform/ itself), the core and the program (controls/,
main/, app/) name no toolkit: no Qt header or name (Q[A-Z]..., Qt::) and
nothing of the browser's (emscripten, EM_JS), read with comments and
strings left out. No file pair (X.h with X.cpp) takes part in an include
circle, and no folder with C++ sources is left outside the layers. Prints
the pairs of each layer in an order where each includes only those before
it, and exits 1 on any problem.

    python3 tools/check_layers.py [source root]
"""
import re
import sys
from pathlib import Path

LAYERS = {"core": 0, "platform": 1, "controls": 2, "main": 3, "app": 4}
# Folders with C++ sources that are no part of the program's layers.
OUTSIDE = {"tests", "bench", "fuzz", "tools"}
SOURCES = (".h", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"Q[A-Z]|Qt")
TOOLKIT_NAME = re.compile(r"\bQ[A-Z][A-Za-z0-9_]*\b|\bQt::|\bqobject_cast\b|\bemscripten(?:_\w+)?\b|\bEM_JS\b|\bEM_ASM\w*|\bEMSCRIPTEN_\w+")
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def backend_of(rel):
    """The backend a file of platform/<backend>/ belongs to, else None."""
    return rel.parts[1] if rel.parts[0] == "platform" and len(rel.parts) > 2 else None


def code_of(text):
    """The text without comments and string literals (include lines kept apart)."""
    return COMMENT_OR_STRING.sub(" ", INCLUDE.sub(" ", text))


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent).resolve()
    problems = []

    for folder in sorted(p for p in root.iterdir() if p.is_dir()):
        name = folder.name
        if name in LAYERS or name in OUTSIDE or name.startswith((".", "build")) or name == "node_modules":
            continue
        stray = sorted(p for p in folder.rglob("*") if p.suffix in SOURCES and "node_modules" not in p.parts)
        for p in stray:
            problems.append(f"{p.relative_to(root)}: in no layer")

    files = [p for d in LAYERS if (root / d).is_dir() for p in sorted((root / d).rglob("*")) if p.suffix in SOURCES]
    includes = {}  # file -> [(kind, target path or header name)]
    for path in files:
        rel = path.relative_to(root)
        text = path.read_text(encoding="utf-8")
        found = []
        for kind, target in INCLUDE.findall(text):
            if kind == "<":
                found.append(("<", target))
                continue
            # Root-relative, or beside the including file.
            hit = root / target if (root / target).exists() else path.parent / target
            if not hit.exists():
                problems.append(f"{rel}: cannot find \"{target}\"")
                continue
            found.append(('"', hit.resolve().relative_to(root)))
        includes[rel] = found
        layer, backend = rel.parts[0], backend_of(rel)
        if backend is None:
            for name in sorted(set(TOOLKIT_NAME.findall(code_of(text)))):
                problems.append(f"{rel}: names the toolkit's {name}")

    # Each .inc belongs to the one file that includes it.
    owner = {}
    for rel, found in includes.items():
        for kind, target in found:
            if kind == '"' and target.suffix == ".inc":
                owner.setdefault(target, set()).add(rel)

    def node_of(rel, seen=()):
        if rel.suffix != ".inc":
            return str(rel.with_suffix(""))
        includers = owner.get(rel, set())
        if len(includers) != 1 or rel in seen:
            return None
        return node_of(next(iter(includers)), seen + (rel,))

    edges = {}
    for rel in includes:
        node = node_of(rel)
        if node is None:
            count = len(owner.get(rel, ()))
            problems.append(f"{rel}: left unplaced (included by {count} files, not one)")
            continue
        edges.setdefault(node, set())

    for rel, found in includes.items():
        node = node_of(rel)
        if node is None:
            continue
        layer, backend = Path(node).parts[0], backend_of(Path(node + ".h"))
        for kind, target in found:
            if kind == "<":
                if backend is None and QT_HEADER.match(target):
                    problems.append(f"{rel}: includes the toolkit's header <{target}>")
                if backend is None and target.startswith("emscripten"):
                    problems.append(f"{rel}: includes the browser's header <{target}>")
                continue
            tlayer = target.parts[0]
            if tlayer not in LAYERS:
                problems.append(f"{rel}: includes {target}, which is in no layer")
                continue
            if LAYERS[tlayer] > LAYERS[layer]:
                problems.append(f"{rel}: includes {target}, of {tlayer}/, a layer above {layer}/")
            tbackend = backend_of(target)
            if tbackend and tbackend != backend:
                who = f"the {backend} backend" if backend else ("the shared layer" if layer == "platform" else f"{layer}/")
                problems.append(f"{rel}: {who} includes {target} of the {tbackend} backend")
            tnode = node_of(target)
            if tnode and tnode != node:
                edges[node].add(tnode)

    # Circles among file pairs, by depth-first search.
    state, stack = {}, []

    def visit(n):
        state[n] = "open"
        stack.append(n)
        for m in sorted(edges.get(n, ())):
            if state.get(m) == "open":
                problems.append("include circle: " + " -> ".join(stack[stack.index(m):] + [m]))
            elif m not in state:
                visit(m)
        stack.pop()
        state[n] = "done"

    for n in sorted(edges):
        if n not in state:
            visit(n)

    # The pairs in an order where each includes only those before it.
    order, placed = [], set()
    while len(placed) < len(edges):
        ready = sorted(n for n in edges if n not in placed and edges[n] <= placed)
        if not ready:
            break
        order += ready
        placed |= set(ready)
    for n in sorted(set(edges) - placed):
        problems.append(f"{n}: left unplaced (in an include circle)")
    for layer in sorted(LAYERS, key=LAYERS.get):
        print(f"{layer}: " + " ".join(n.split("/", 1)[1] for n in order if n.startswith(layer + "/")))
    for p in problems:
        print("ERROR:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
