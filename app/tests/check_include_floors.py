"""Fails when an app/ folder includes one on a higher floor, folders circle, or
production code includes test code.

The floors, from the ground up, are the app/ layout of the design notes: a
folder includes only folders on lower floors, or one way along its own floor.
A folder's tests, bench and testing sub-folders sit on its floor; app/tests is
the top. Both forms of include are read: app/ is a public include folder, so
<window/x.h> reaches app/window/x.h as "window/x.h" does. An include is resolved,
its path normalised, beside the including file (quoted only), then from app/,
then by the one app/ file whose path ends with it (test fixtures reached
through an include directory); anything else lies outside app/ and is not
checked. Code outside tests/, testing/ and bench/ folders includes nothing
from a tests/ or testing/ folder.
Usage: python3 -B check_include_floors.py <app>
"""
import collections
import pathlib
import posixpath
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "core" / "tests"))
from check_include_cycles import find_cycle  # noqa: E402

# The opening mark ('"' or '<') and the path.
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)
TEST_FOLDERS = {"tests", "testing"}
NOT_PRODUCTION = TEST_FOLDERS | {"bench"}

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

    def resolve(including, included, quoted):
        tried = [(including.parent / included).as_posix()] if quoted else []
        for candidate in tried + [included]:
            normal = posixpath.normpath(candidate)
            if normal in known:
                return normal
        ends = [f for f in by_name[pathlib.PurePosixPath(included).name] if f.endswith("/" + included)]
        return ends[0] if len(ends) == 1 else None

    return resolve


def includes(app, files):
    """Yields (file, include as written, resolved app/ path or None) for every include."""
    resolve = resolver(files)
    for f in files:
        for mark, included in INCLUDE.findall((app / f).read_text(encoding="utf-8", errors="replace")):
            yield f.as_posix(), included, resolve(f, included, mark == '"')


def top(path):
    return path.split("/")[0]


def folder(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."


def floor_name(name):
    return f"{name} (floor {FLOOR_OF[name] + 1}: {'/'.join(FLOORS[FLOOR_OF[name]])})"


def folders_of(path):
    return set(path.split("/")[:-1])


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


def test_code_in_production(found):
    """Production code (outside tests/, testing/ and bench/) naming or reaching a test folder."""
    problems = []
    for source, included, target in found:
        if folders_of(source) & NOT_PRODUCTION:
            continue
        reached = folders_of(target) if target else set()
        written = set(posixpath.normpath(included).split("/")[:-1])
        if (reached | written) & TEST_FOLDERS:
            problems.append(f"app/{source} includes \"{included}\": production code may not include test code")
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


def problems_in(app):
    found = list(includes(app, source_files(app)))
    inside = [(s, i, t) for s, i, t in found if t]
    along_floor = lambda s, t: FLOOR_OF.get(top(s)) == FLOOR_OF.get(top(t))
    inside_folder = lambda s, t: top(s) == top(t)
    problems = (upward_includes(inside) + test_code_in_production(found) + cycles(inside, top, along_floor)
                + cycles(inside, folder, inside_folder))
    return problems, len({folder(s) for s, _, _ in inside})


def main():
    problems, folders = problems_in(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"Every include among {folders} app folders runs down the floors, and no production code includes tests.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
