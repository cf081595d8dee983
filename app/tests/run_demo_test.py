#!/usr/bin/env python3
"""scripts/run with no path, on the display xvfb-run gives it: the demo repo
opens in a window titled after its spec, and SIGTERM quits the application
cleanly with the window kept in the saved session.

Usage: run_demo_test.py SOURCE_DIR BUILD_DIR
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Trail Notes"
TIMEOUT_S = 120


def window_titles():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    return tree


def wait_until(condition, what, process):
    deadline = time.monotonic() + TIMEOUT_S
    while not condition():
        if process.poll() is not None:
            sys.exit(f"FAIL: the application ended ({process.returncode}) before {what}")
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: no {what} within {TIMEOUT_S} s")
        time.sleep(0.1)  # polling another process's window list: there is no signal to wait on


def main():
    source, build = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="agendo-run-demo-") as temp:
        data = os.path.join(temp, "data")
        env = dict(os.environ,
                   AGENDO_SCOUTRY_BUILD_DIR=build,
                   AGENDO_SCOUTRY_DATA_DIR=data,
                   AGENDO_SCOUTRY_CONFIG_DIR=os.path.join(temp, "config"),
                   AGENDO_SCOUTRY_KEYRING="off",
                   XDG_RUNTIME_DIR=temp)
        process = subprocess.Popen([os.path.join(source, "scripts", "run")], env=env, cwd=temp,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            wait_until(lambda: WINDOW_TITLE in window_titles(), f"window titled {WINDOW_TITLE!r}", process)
            process.send_signal(signal.SIGTERM)
            output, _ = process.communicate(timeout=TIMEOUT_S)
        finally:
            if process.poll() is None:
                process.kill()
        if process.returncode != 0:
            sys.exit(f"FAIL: exit status {process.returncode} after SIGTERM\n{output}")

        with open(os.path.join(data, "defaults.json"), encoding="utf-8") as file:
            session = json.load(file).get("session.v1")
        demo = os.path.realpath(os.path.join(data, "demo"))
        if not session or session[0].get("root") != demo or session[0].get("tabs") != ["spec.md"]:
            sys.exit(f"FAIL: the saved session is {session!r}, not the demo with its spec")
        if os.path.exists(os.path.join(source, "examples", "demo", ".git")):
            sys.exit("FAIL: the checkout's demo became a repo of its own")
    print("PASS: the demo opened and the session was saved on SIGTERM")


if __name__ == "__main__":
    main()
