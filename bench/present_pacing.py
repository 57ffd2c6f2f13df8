#!/usr/bin/env python3
"""Frame pacing of a present test on the simulated headset.

Runs `vrdisptest -present_test 0 0 1 0` on the built-in 90 Hz display for a while, then blanks the
display for a while, and reads the driver's trace to report:
  - the share of vblanks that showed a new frame while running,
  - present-to-scan-out latency (median and 99th percentile),
  - processor time per second of the tool while running and while paused.

Usage: bench/present_pacing.py [build/default/bin/vrdisptest] [seconds]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else "build/default/bin/vrdisptest"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace.jsonl")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("ZVAPI_", "DM_VENDOR", "D3D12_"))}
        env.update(ZVAPI_SIM_STATE=os.path.join(folder, "state.json"), ZVAPI_SIM_TRACE=trace)
        tool_process = subprocess.Popen([tool, "-present_test", "0", "0", "1", "0"], stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        time.sleep(1.0)  # set-up and the first frames are not part of the figures
        run_start, cpu_start = time.monotonic(), cpu_seconds(tool_process.pid)
        time.sleep(seconds)
        run_end, cpu_run_end = time.monotonic(), cpu_seconds(tool_process.pid)
        tool_process.stdin.write(b"3\n")  # blank: the worker pauses
        tool_process.stdin.flush()
        time.sleep(0.5)
        pause_start, cpu_pause_start = time.monotonic(), cpu_seconds(tool_process.pid)
        time.sleep(min(seconds, 5.0))
        pause_end, cpu_pause_end = time.monotonic(), cpu_seconds(tool_process.pid)
        tool_process.communicate(b"q\n", timeout=30)

        entries = [json.loads(line) for line in open(trace)]
    first_t = entries[0]["t_us"]
    window = (first_t + 1.2e6, first_t + (1.0 + seconds) * 1e6)
    presents = {}
    latencies = []
    shown = 0
    for entry in entries:
        if entry.get("op") == "dmPresentSurface" and "seq" in entry:
            presents[entry["seq"]] = entry["t_us"]
        scanout = entry.get("scanout")
        if scanout and window[0] <= entry["t_us"] <= window[1]:
            shown += 1
            if scanout["seq"] in presents:
                latencies.append((entry["t_us"] - presents[scanout["seq"]]) / 1000.0)
    window_seconds = (window[1] - window[0]) / 1e6
    vblanks = window_seconds * 90.0
    latencies.sort()
    p99 = latencies[min(len(latencies) - 1, int(0.99 * len(latencies)))] if latencies else float("nan")
    print(f"window: {window_seconds:.1f} s at 90 Hz, about {vblanks:.0f} vblanks")
    print(f"frames shown: {shown} ({100.0 * shown / vblanks:.1f}% of vblanks)")
    if latencies:
        print(f"present-to-scan-out latency: median {statistics.median(latencies):.2f} ms, p99 {p99:.2f} ms")
    print(f"processor time while running: {(cpu_run_end - cpu_start) / (run_end - run_start):.3f} s/s")
    print(f"processor time while paused:  {(cpu_pause_end - cpu_pause_start) / (pause_end - pause_start):.3f} s/s")


if __name__ == "__main__":
    main()
