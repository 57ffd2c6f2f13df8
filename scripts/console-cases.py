#!/usr/bin/env python3
"""Runs the shared console cases (tests/e2e/console_cases.json) against the Windows build under Wine.

    console-cases.py <bin folder holding vrdisptest.exe and zvapi64.dll> <Wine prefix> [name regex]

Each case runs in a fresh folder with the driver's state, trace and configuration files inside it.
Both outputs are compared with the expected text after "\\r\\n" -> "\\n" (the Windows C runtime writes
text-mode streams that way), and the usage case checks that the exe really writes "\\r\\n". Two
things differ on Windows by nature and are set aside, each reported in the summary:
  - the adapter LUID that -enum_disp prints is the machine's adapter's, not the configured GPU's;
  - without the Direct3D 12 debug layer (Wine has none) the tool's first line says so.
A third is Wine's own: now and then, as a process that loaded the driver ends, Wine's client side
writes a "wine client error:<thread>: ..." line to standard error (about one run in fifty here). It is
not the tool's output; it is set aside too, and the runs it came from are named in the summary.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "..", "tests", "e2e", "console_cases.json")
WINE_RUN = os.path.join(HERE, "wine-run.sh")
CONTROLLED_LIST = os.path.join(HERE, "..", "tests", "support", "controlled-variables.txt")


def controlled_variables():
    """The variables a case sets and the caller's environment never does: the Linux tests' list, less
    what Wine itself needs (its X display)."""
    names = []
    with open(CONTROLLED_LIST) as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#") and "wine-needs" not in words[1:]:
                names.append(words[0])
    return names


CONTROLLED = controlled_variables()
NO_DEBUG_LAYER = b"Failed to initialize DirectX12 debug interface\r\r\n"
RUN_TIMEOUT = 60  # seconds; a run took 2 to 20 on a busy two-core machine
TIMED_OUT = 124  # the exit status of a run stopped at its limit
WINE_CLIENT_ERROR = re.compile(r"^wine client error:[0-9a-f]+: .*(\n|$)", re.M)
LUID_LINE = re.compile(r"^(        adapter LUID: \{ )0x[0-9a-f]+, 0x[0-9a-f]+( \})$", re.M)


def join_text(text, texts):
    if isinstance(text, str):
        return text
    return "".join(p if isinstance(p, str) else join_text(texts[p["text"]], texts) for p in text)


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_case(case, data, bin_dir, prefix, work):
    folder = tempfile.mkdtemp(prefix=case["name"] + ".", dir=work)
    env = {k: v for k, v in os.environ.items() if k not in CONTROLLED}
    env["ZVAPI_SIM_STATE"] = windows_path(os.path.join(folder, "state.json"))
    env["ZVAPI_SIM_TRACE"] = windows_path(os.path.join(folder, "trace.jsonl"))
    if "config" in case:
        config = dict(data["configs"][case["config"]])
        if "faults" in case:
            config["faults"] = case["faults"]
        with open(os.path.join(folder, "config.json"), "w") as f:
            json.dump(config, f)
        env["ZVAPI_SIM_CONFIG"] = windows_path(os.path.join(folder, "config.json"))
    env.update(case.get("env", {}))
    exe = os.path.join(bin_dir, "vrdisptest.exe")
    if not case.get("driver", True):
        exe = shutil.copy(exe, folder)  # alone, without zvapi64.dll beside it
    # wine-run.sh ends a run past its limit and says so; the second limit here only guards against
    # the script itself not returning.
    command = [WINE_RUN, "--time-limit", str(RUN_TIMEOUT), prefix, exe] + case["args"]
    try:
        return subprocess.run(command, cwd=folder, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=RUN_TIMEOUT + 30)
    except subprocess.TimeoutExpired as expired:
        return subprocess.CompletedProcess(command, TIMED_OUT, expired.stdout or b"", expired.stderr or b"")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, prefix = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with open(CASES) as f:
        data = json.load(f)
    if len(sys.argv) == 4:
        data["cases"] = [c for c in data["cases"] if re.search(sys.argv[3], c["name"])]
    texts = data["texts"]
    work = tempfile.mkdtemp(prefix="console-cases.")
    failures, luids, no_debug_layer, crlf_checked, wine_errors = [], 0, 0, False, []
    try:
        for case in data["cases"]:
            result = run_case(case, data, bin_dir, prefix, work)
            if result.returncode == TIMED_OUT:
                failures.append((case["name"], f"did not end within {RUN_TIMEOUT} s", ""))
                continue
            out = result.stdout
            if out.startswith(NO_DEBUG_LAYER):
                out = out[len(NO_DEBUG_LAYER):]
                no_debug_layer += 1
            if case["args"] == ["-h"]:
                # The one check of the raw bytes: every line ends in "\r\n".
                crlf_checked = True
                if b"\r\n" not in out or out.replace(b"\r\n", b"").count(b"\n"):
                    failures.append((case["name"], "stdout does not end its lines with \\r\\n", out))
            out = out.replace(b"\r\n", b"\n").decode("utf-8", "replace")
            err = result.stderr.replace(b"\r\n", b"\n").decode("utf-8", "replace")
            err, wine_lines = WINE_CLIENT_ERROR.subn("", err)
            if wine_lines:
                wine_errors.append(case["name"])
            expected_out = join_text(case["out"], texts)
            if LUID_LINE.search(expected_out):
                luids += 1
                expected_out = LUID_LINE.sub(r"\1*\2", expected_out)
                out = LUID_LINE.sub(r"\1*\2", out)
            for what, got, want in (("stdout", out, expected_out), ("stderr", err, join_text(case["err"], texts)),
                                    ("exit code", result.returncode, case["exit"])):
                if got != want:
                    failures.append((case["name"], what, f"expected {want!r}\n      got {got!r}"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if len(sys.argv) == 3 and not crlf_checked:
        failures.append(("(list)", "no case runs -h, whose raw line ends are checked", ""))
    for name, what, detail in failures:
        print(f"FAIL {name}: {what}\n      {detail}")
    failed = {f[0] for f in failures}
    passed = sum(1 for c in data["cases"] if c["name"] not in failed)
    print(f"console cases under Wine: {passed} of {len(data['cases'])} passed"
          f" (adapter LUIDs set aside in {luids}; debug-layer line dropped in {no_debug_layer};"
          f" Wine's client-error line set aside in: {', '.join(wine_errors) or 'none'})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
