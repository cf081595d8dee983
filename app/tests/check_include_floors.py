"""Fails when an app/ folder includes one on a higher floor, or folders circle.

The floors, from the ground up, are the app/ layout of the design notes: a
folder includes only folders on lower floors, or one way along its own floor.
A folder's tests, bench and testing sub-folders sit on its floor; app/tests is
the top. An include is resolved beside the including file, then from app/, then
by the one app/ file whose path ends with it (test fixtures reached through an
include directory); anything else lies outside app/ and is not checked.
Usage: python3 -B check_include_floors.py <app>
"""
import collections
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "core" / "tests"))
from check_include_cycles import INCLUDE, find_cycle  # noqa: E402

FLOORS = [
    ["bridge"],
    ["model"],
    ["icons", "net", "kit"],
    ["dialogs"],
    ["editor", "preview"],
    ["settings", "export"],
    ["assistant"],
    ["views"],
    ["window"],
    ["shell"],
    ["tests"],
]
FLOOR_OF = {folder: level for level, line in enumerate(FLOORS) for folder in line}


def source_files(app):
    return sorted(p.relative_to(app) for p in app.rglob("*") if p.suffix in (".h", ".cpp"))


def resolver(files):
    known = {f.as_posix() for f in files}
    by_name = collections.defaultdict(list)
    for f in files:
        by_name[f.name].append(f.as_posix())

    def resolve(including, included):
        beside = (including.parent / included).as_posix()
        if beside in known:
            return beside
        if included in known:
            return included
        ends = [f for f in by_name[pathlib.PurePosixPath(included).name] if f.endswith("/" + included)]
        return ends[0] if len(ends) == 1 else None

    return resolve


def includes(app, files):
    """Yields (file, include as written, resolved app/ path) for every include into app/."""
    resolve = resolver(files)
    for f in files:
        for included in INCLUDE.findall((app / f).read_text(encoding="utf-8", errors="replace")):
            target = resolve(f, included)
            if target:
                yield f.as_posix(), included, target


def top(path):
    return path.split("/")[0]


def folder(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."


def floor_name(name):
    return f"{name} (floor {FLOOR_OF[name] + 1}: {'/'.join(FLOORS[FLOOR_OF[name]])})"


def upward_includes(found):
    problems = []
    for source, included, target in found:
        low, high = top(source), top(target)
        if low not in FLOOR_OF:
            problems.append(f"{source}: folder {low}/ is on no floor; place it in the layout")
        elif high in FLOOR_OF and FLOOR_OF[high] > FLOOR_OF[low]:
            problems.append(f"app/{source} includes \"{included}\": {floor_name(low)} "
                            f"may not include {floor_name(high)}, which sits above it")
    return sorted(set(problems))


def cycles(found, key, together):
    """Every circle among the folders `key` names, over the includes `together` keeps.

    A circle across floors holds an upward include, reported already; so folders
    circle only along one floor, and sub-folders only inside one folder."""
    edges = collections.defaultdict(dict)
    for source, included, target in found:
        a, b = key(source), key(target)
        if a != b and together(source, target):
            edges[a].setdefault(b, f"app/{source} includes \"{included}\"")
            edges[b]
    reports = []
    while True:
        cycle = find_cycle(edges)
        if not cycle:
            return reports
        reports.append("Include circle between app folders: " + " -> ".join(cycle)
                       + "".join(f"\n  {edges[a][b]}" for a, b in zip(cycle, cycle[1:])))
        del edges[cycle[-2]][cycle[-1]]


def main():
    app = pathlib.Path(sys.argv[1])
    found = list(includes(app, source_files(app)))
    along_floor = lambda s, t: FLOOR_OF.get(top(s)) == FLOOR_OF.get(top(t))
    inside_folder = lambda s, t: top(s) == top(t)
    problems = upward_includes(found) + cycles(found, top, along_floor) + cycles(found, folder, inside_folder)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"Every include among {len({folder(s) for s, _, _ in found})} app folders runs down the floors.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
