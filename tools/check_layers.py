#!/usr/bin/env python3
"""Checks the include graph of the sources: core/ includes no Qt and nothing
above it, platform/ nothing of the program, a backend (platform/qt/,
platform/web/) never the other, the shared layer (platform/ itself) no Qt
header, and no file pair (X.h with X.cpp) takes part in an include circle. Prints the layers bottom up and exits 1 on
any violation.

    python3 tools/check_layers.py [source root]
"""
import re
import sys
from pathlib import Path

LAYERS = {"core": 0, "platform": 1, "controls": 2, "main": 2, "app": 2}
BACKENDS = ("qt", "web")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    files = [p for d in LAYERS for p in sorted((root / d).rglob("*")) if p.suffix in (".h", ".cpp")]
    problems = []
    edges = {}
    for path in files:
        rel = path.relative_to(root)
        layer = rel.parts[0]
        backend = rel.parts[1] if layer == "platform" and rel.parts[1] in BACKENDS else None
        node = str(rel.with_suffix(""))
        edges.setdefault(node, set())
        for kind, target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if kind == "<":
                if layer == "core" and re.match(r"Q[A-Z]|Qt", target):
                    problems.append(f"{rel}: core includes Qt header <{target}>")
                if layer == "platform" and backend is None and re.match(r"Q[A-Z]|Qt", target):
                    problems.append(f"{rel}: the shared layer includes Qt header <{target}>")
                continue
            # Root-relative, or beside the including file.
            found = root / target if (root / target).exists() else path.parent / target
            if not found.exists():
                problems.append(f"{rel}: cannot find \"{target}\"")
                continue
            trel = found.resolve().relative_to(root.resolve())
            tlayer = trel.parts[0]
            if tlayer not in LAYERS:
                continue
            if LAYERS[tlayer] > LAYERS[layer]:
                problems.append(f"{rel}: includes {trel}, a layer above it")
            tbackend = trel.parts[1] if tlayer == "platform" and len(trel.parts) > 2 and trel.parts[1] in BACKENDS else None
            if backend and tbackend and tbackend != backend:
                problems.append(f"{rel}: the {backend} backend includes {trel} of the {tbackend} backend")
            tnode = str(trel.with_suffix(""))
            # A backend reaches the interface header that only names the
            # backends' declarations (platform/X.h) at its own backend's X.h.
            if backend and len(trel.parts) == 2 and (root / "platform" / backend / trel.name).exists():
                tnode = f"platform/{backend}/{trel.stem}"
            if tnode != node:
                edges[node].add(tnode)

    # Circles among file pairs, by depth-first search.
    state = {}
    stack = []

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
    for layer in sorted(LAYERS, key=lambda l: (LAYERS[l], l)):
        print(f"{layer}: " + " ".join(n.split("/", 1)[1] for n in order if n.startswith(layer + "/")))
    for p in problems:
        print("ERROR:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
