"""Fails when the folders of the core include each other in a circle.

Each folder under src/ holding sources is one library that may include only
the folders below it. An edge runs from a file's folder to the folder of each
`#include "folder/..."` it names; any cycle among the edges is printed.
Usage: python3 -B check_include_cycles.py <core/src>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_edges(src):
    files = [p for p in src.rglob("*") if p.suffix in (".h", ".cpp")]
    folders = {p.parent.relative_to(src).as_posix() for p in files}
    edges = {folder: {} for folder in folders}
    for path in files:
        own = path.parent.relative_to(src).as_posix()
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = pathlib.PurePosixPath(included).parent.as_posix()
            if target in folders and target != own:
                edges[own].setdefault(target, f"{path.relative_to(src)} includes {included}")
    return edges


def find_cycle(edges):
    state = {}  # folder -> "open" while on the path, "done" after

    def visit(folder, path):
        state[folder] = "open"
        for target in sorted(edges[folder]):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(edges):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def main():
    src = pathlib.Path(sys.argv[1])
    edges = folder_edges(src)
    cycle = find_cycle(edges)
    if cycle:
        print("Include cycle between core folders: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {edges[a][b]}")
        return 1
    print(f"No include cycle among {len(edges)} core folders.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
