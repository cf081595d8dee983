#!/usr/bin/env python3
"""The application as a process, on the virtual display scripts/on-virtual-display gives it.

run-command: scripts/run with no path opens the demo repo, committed once, in a
window titled after its spec, and SIGTERM quits cleanly with the window kept in
the saved session.
second-launch: a second launch hands its path to the running process and
exits; the running process opens it, and both windows are in the session.
screenshot-while-running: a scripted capture while the application runs does
not hand over: it writes its PNG itself and the running process opens nothing.
screenshot-flags: "--attachments" shows the attachments tab of the opened item
instead of its text, and "--ask" sends its question to the assistant.

Usage: app_process_test.py SCENARIO SOURCE_DIR BUILD_DIR
"""
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

TIMEOUT_S = 120


def fail(message):
    sys.exit(f"FAIL: {message}")


def window_list():
    # A window that closes while xwininfo walks the tree makes it fail (BadWindow); the
    # application opens and closes such windows as it starts, so that listing counts as empty.
    listing = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True)
    return listing.stdout if listing.returncode == 0 else ""


def wait_for_window(title, process):
    deadline = time.monotonic() + TIMEOUT_S
    while title not in window_list():
        if process.poll() is not None:
            output = process.stdout.read() if process.stdout else ""
            fail(f"the application ended ({process.returncode}) before a window titled {title!r} appeared\n{output}")
        if time.monotonic() > deadline:
            fail(f"no window titled {title!r} within {TIMEOUT_S} s")
        time.sleep(0.1)  # polling another process's windows: there is no signal to wait on


def environment(temp, build):
    return dict(os.environ,
                AGENDO_SCOUTRY_BUILD_DIR=build,
                AGENDO_SCOUTRY_DATA_DIR=os.path.join(temp, "data"),
                AGENDO_SCOUTRY_CONFIG_DIR=os.path.join(temp, "config"),
                AGENDO_SCOUTRY_KEYRING="off",
                XDG_RUNTIME_DIR=temp)


def terminate(process):
    """SIGTERM, then the exit status and the output."""
    process.send_signal(signal.SIGTERM)
    try:
        output, _ = process.communicate(timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("the application did not end after SIGTERM")
    if process.returncode != 0:
        fail(f"exit status {process.returncode} after SIGTERM\n{output}")


def saved_session(temp):
    with open(os.path.join(temp, "data", "defaults.json"), encoding="utf-8") as file:
        return json.load(file).get("session.v1") or []


def start(argv, env, temp):
    return subprocess.Popen(argv, env=env, cwd=temp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


@contextlib.contextmanager
def running(argv, env, temp, title):
    """The application once its window titled `title` is up; ended by SIGTERM when the body is done."""
    process = start(argv, env, temp)
    try:
        wait_for_window(title, process)
        yield process
        terminate(process)
    finally:
        if process.poll() is None:
            process.kill()


def executable(build):
    return os.path.join(build, "app", "shell", "agendo-scoutry")


def run_command(source, build, temp):
    with running([os.path.join(source, "scripts", "run")], environment(temp, build), temp, "Trail Notes"):
        pass
    session = saved_session(temp)
    demo = os.path.realpath(os.path.join(temp, "data", "demo"))
    if not session or session[0].get("root") != demo or session[0].get("tabs") != ["spec.md"]:
        fail(f"the saved session is {session!r}, not the demo with its spec")
    if os.path.exists(os.path.join(source, "examples", "demo", ".git")):
        fail("the checkout's demo became a repo of its own")
    # Committed as shipped, so that git shows the user's edits. Opening it writes the agents'
    # instruction files, which are new files rather than edits.
    status = subprocess.run(["git", "-C", demo, "status", "--porcelain", "--untracked-files=no"],
                            capture_output=True, text=True)
    if status.returncode != 0 or status.stdout:
        fail(f"the demo's working copy is not a clean checkout of its first commit\n{status.stdout}{status.stderr}")


def make_repo(temp, name, title):
    root = os.path.join(temp, name)
    os.makedirs(os.path.join(root, ".git"))
    with open(os.path.join(root, "spec.md"), "w", encoding="utf-8") as file:
        file.write(f"# {title}\n")
    return root


def second_launch(source, build, temp):
    app = executable(build)
    first_repo = make_repo(temp, "first", "First Spec")
    second_repo = make_repo(temp, "second", "Second Spec")
    env = environment(temp, build)
    with running([app, os.path.join(first_repo, "spec.md")], env, temp, "First Spec") as process:
        # A relative path, from the later launch's own folder.
        later = subprocess.run([app, "spec.md"], env=env, cwd=second_repo, capture_output=True, text=True,
                               timeout=TIMEOUT_S)
        if later.returncode != 0:
            fail(f"the second launch ended with {later.returncode}\n{later.stdout}{later.stderr}")
        wait_for_window("Second Spec", process)
    roots = [entry.get("root") for entry in saved_session(temp)]
    if roots != [os.path.realpath(first_repo), os.path.realpath(second_repo)]:
        fail(f"the saved session holds {roots!r}, not both repos in one process")


def screenshot(app, env, cwd, *args):
    """Runs a scripted capture to out.png in cwd; its output, after checking that it wrote the file."""
    output_path = os.path.join(cwd, "out.png")
    capture = subprocess.run([app, *args, "--screenshot", "out.png"], env=env, cwd=cwd, capture_output=True,
                             text=True, timeout=TIMEOUT_S)
    if capture.returncode != 0 or capture.stdout != "Wrote out.png\n":
        fail(f"the capture ended with {capture.returncode}\n{capture.stdout}{capture.stderr}")
    if not os.path.isfile(output_path):
        fail("the capture said it wrote out.png, and there is no such file")
    pixels = read_png(output_path)
    os.remove(output_path)
    return pixels


def read_png(path):
    """The rows of an 8-bit RGB or RGBA PNG as lists of pixel tuples."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is no PNG")
    at, compressed = 8, b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        fail(f"{path}: a PNG kind this test cannot read (depth {depth}, colour {colour})")
    size = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(compressed), width * size, [], bytearray(width * size)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            up, corner = previous[i], previous[i - size] if i >= size else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                nearest = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + nearest) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, size)])
        previous = line
    return rows


def share_differing(first, second, left, top, right, bottom):
    """The share of the pixels in the area that differ between two images of one size."""
    differing = sum(first[y][x] != second[y][x] for y in range(top, bottom, 2) for x in range(left, right, 2))
    return differing / (((bottom - top + 1) // 2) * ((right - left + 1) // 2))


def screenshot_while_running(source, build, temp):
    app = executable(build)
    repo = make_repo(temp, "first", "First Spec")
    other = make_repo(temp, "other", "Other Spec")
    env = environment(temp, build)
    with running([app, os.path.join(repo, "spec.md")], env, temp, "First Spec"):
        screenshot(app, env, other, other, "--open", "spec.md", "--delay", "0")
    roots = [entry.get("root") for entry in saved_session(temp)]
    if roots != [os.path.realpath(repo)]:
        fail(f"the running process's session holds {roots!r}: the capture was handed to it")


def screenshot_flags(source, build, temp):
    app = executable(build)
    demo = os.path.join(temp, "demo")
    shutil.copytree(os.path.join(source, "examples", "demo"), demo)
    script, log = os.path.join(temp, "mock.json"), os.path.join(temp, "requests.log")
    with open(script, "w", encoding="utf-8") as file:
        json.dump({"models": {"data": [{"id": "anthropic/claude-sonnet-5.5", "name": "Claude Sonnet 5.5", "created": 1,
                                         "pricing": {"prompt": "0.000001", "completion": "0.000002"}}]},
                   "responses": [{"text": "Pins come next."}]}, file)
    env = dict(environment(temp, build), AGENDO_SCOUTRY_AI_MOCK=script, AGENDO_SCOUTRY_AI_MOCK_LOG=log)
    item = ".plans/features/FEAT-sunny-heron-4KQ2-trail-map/README.md"
    common = [demo, "--open", item, "--mode", "source", "--delay", "0"]
    text = screenshot(app, env, temp, *common)
    attachments = screenshot(app, env, temp, *common, "--attachments")
    # Below the header's tabs: the item's text in one, its table of attachments in the other.
    if share_differing(text, attachments, 250, 190, 1400, 830) < 0.03:
        fail("with --attachments the capture shows what it shows without it")

    screenshot(app, env, temp, demo, "--assistant", "--ask", "What comes after the trail map?", "--delay", "3")
    with open(log, encoding="utf-8") as file:
        requests = file.read()
    if "What comes after the trail map?" not in requests:
        fail(f"the question never reached the assistant service; it was asked:\n{requests}")


def main():
    scenario, source, build = sys.argv[1:4]
    scenarios = {"run-command": run_command, "second-launch": second_launch,
                 "screenshot-while-running": screenshot_while_running, "screenshot-flags": screenshot_flags}
    with tempfile.TemporaryDirectory(prefix="agendo-process-") as temp:
        scenarios[scenario](source, build, temp)
    print(f"PASS: {scenario}")


if __name__ == "__main__":
    main()
