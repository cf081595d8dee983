#!/usr/bin/env python3
"""The application as a process, on the display xvfb-run gives it.

run-command: scripts/run with no path opens the demo repo, committed once, in a
window titled after its spec, and SIGTERM quits cleanly with the window kept in
the saved session.
second-launch: a second launch hands its path to the running process and
exits; the running process opens it, and both windows are in the session.

Usage: app_process_test.py SCENARIO SOURCE_DIR BUILD_DIR
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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


def run_command(source, build, temp):
    process = start([os.path.join(source, "scripts", "run")], environment(temp, build), temp)
    try:
        wait_for_window("Trail Notes", process)
        terminate(process)
    finally:
        if process.poll() is None:
            process.kill()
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
    app = os.path.join(build, "app", "shell", "agendo-scoutry")
    first_repo = make_repo(temp, "first", "First Spec")
    second_repo = make_repo(temp, "second", "Second Spec")
    env = environment(temp, build)
    running = start([app, os.path.join(first_repo, "spec.md")], env, temp)
    try:
        wait_for_window("First Spec", running)
        # A relative path, from the later launch's own folder.
        later = subprocess.run([app, "spec.md"], env=env, cwd=second_repo, capture_output=True, text=True,
                               timeout=TIMEOUT_S)
        if later.returncode != 0:
            fail(f"the second launch ended with {later.returncode}\n{later.stdout}{later.stderr}")
        wait_for_window("Second Spec", running)
        terminate(running)
    finally:
        if running.poll() is None:
            running.kill()
    roots = [entry.get("root") for entry in saved_session(temp)]
    if roots != [os.path.realpath(first_repo), os.path.realpath(second_repo)]:
        fail(f"the saved session holds {roots!r}, not both repos in one process")


def main():
    scenario, source, build = sys.argv[1:4]
    scenarios = {"run-command": run_command, "second-launch": second_launch}
    with tempfile.TemporaryDirectory(prefix="agendo-process-") as temp:
        scenarios[scenario](source, build, temp)
    print(f"PASS: {scenario}")


if __name__ == "__main__":
    main()
