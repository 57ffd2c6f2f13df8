#!/usr/bin/env python3
"""Frame pacing of the present tests on simulated headsets.

For each pacing configuration (bench/pacing/*.json: a mode, the driver configuration that makes it
display 0's mode 0, optionally a real EDID from tests/fixtures/edid) and each of its tests, runs the
tool with the driver's trace on: first for a while as it is, then with the display blanked (key 3,
the worker pauses). From the trace and /proc it reports a table:
  - shown: the share of the mode's vblanks that showed a new frame while running,
  - latency: present to latch (the scan-out line's time is the vblank the frame latched at),
    median and 99th percentile,
  - processor time of the tool per second, running and paused.

  bench/present_pacing.py                              # every configuration, every test it lists
  bench/present_pacing.py --config bench/pacing/reverb-g2-4320x2160-90.json --seconds 20
  bench/present_pacing.py --config bench/pacing/index-2880x1600-144.json --command "-present_test 0 0 2 0"
  bench/present_pacing.py --config bench/pacing/headset-2160x1200-90.json --test "triangle event" --repeat 3
  bench/present_pacing.py --test image --picture ~/holiday.jpg        # the image test on a picture of yours

The image tests show a generated 1024x1024 PNG (or --picture), a 6000x4000 JPEG photo, a 4096x4096 PNG
and an 8000x1000 panorama; the large ones are made by ImageMagick once per run, when a test needs them.

With --repeat N each test runs N times and every figure is the median of the N runs. With --load N a
second table follows the first, from the same run: every test again with N busy processes (loops at
the script's own priority) beside it, started before the test and ended after it.
With --timing-log each test runs with the tool's timing log (VRDISPTEST_TIMING) off and on, in turn,
and both rows are printed; the "on" row adds the log's medians of render time on the processor and the
GPU (compare the GPU's with render_bench's frame_ms for the same scene and size).

A timing benchmark: the figures depend on what else the machine is doing.
"""
import argparse
import glob
import json
import os
import shlex
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The tests a configuration can name; {picture} is the image the image test shows, {photo} and the
# others the generated pictures of LARGE_PICTURES.
TESTS = {
    "triangle event": ["-present_test", "0", "0", "1", "0"],
    "triangle queued": ["-present_test", "0", "0", "2", "0"],
    "stripes": ["-vspattern"],
    "image": ["-image", "{picture}"],
    "image photo": ["-image", "{photo}"],
    "image png 4096": ["-image", "{png4096}"],
    "image panorama": ["-image", "{panorama}"],
}

# Pictures larger than any eye, as people load them: a camera photo, a large render, a panorama. Made
# from a small plasma blown up, which takes seconds where a full-size plasma takes minutes.
LARGE_PICTURES = {
    "photo": ("6000x4000", "1500x1000", "JPG:", "photo.jpg"),
    "png4096": ("4096x4096", "1024x1024", "PNG32:", "render.png"),
    "panorama": ("8000x1000", "2000x250", "JPG:", "panorama.jpg"),
}


def write_large_picture(folder, name):
    size, seed_size, kind, file_name = LARGE_PICTURES[name]
    path = os.path.join(folder, file_name)
    subprocess.run(["/usr/bin/convert", "-seed", "7", "-size", seed_size, "plasma:fractal", "-blur", "0x1",
                    "-resize", size + "!", "-quality", "90", kind + path], check=True)
    return path


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def write_picture(path, size=1024):
    """An 8-bit RGB PNG of size x size with a gradient, so every row differs."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # filter: none
        for x in range(size):
            rows += bytes(((x * 255) // size, (y * 255) // size, ((x + y) * 127) // size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        png.write(chunk(b"IEND", b""))


def edid_hex(path):
    """The hex of a fixture file: its '#' comment line left out."""
    with open(os.path.join(REPO, path)) as hex_file:
        return " ".join(line.strip() for line in hex_file if not line.startswith("#"))


def driver_config(pacing):
    """The driver's configuration of a pacing configuration (None: the built-in headset) and the rate
    of its mode 0 in Hz."""
    config = pacing.get("driver")
    if config is None:
        return None, 90.0
    config = json.loads(json.dumps(config))
    display = config["displays"][0]
    if "edid" in pacing:
        display["edid"] = edid_hex(pacing["edid"])
    refresh = display["modes"][0]["refresh"]
    rate = refresh[0] / refresh[1] if isinstance(refresh, list) else float(refresh)
    return config, rate


def read_trace(path):
    entries = []
    with open(path) as trace:
        for line in trace:
            if line.endswith("\n"):
                entries.append(json.loads(line))
    return entries


def wait_for_scanout(path, process, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and process.poll() is None:
        if os.path.exists(path) and any("scanout" in entry for entry in read_trace(path)):
            return True
        time.sleep(0.05)
    return False


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def timing_log_medians(path, after_us):
    """Median render time on the processor and the GPU (ms) of the frames a timing log has after
    `after_us`."""
    cpu, gpu = [], []
    for entry in read_trace(path):
        if "frame" in entry and entry.get("render_start_us", 0) >= after_us:
            cpu.append((entry["render_end_us"] - entry["render_start_us"]) / 1000.0)
            if entry.get("gpu_us") is not None:
                gpu.append(entry["gpu_us"] / 1000.0)
    return (statistics.median(cpu) if cpu else float("nan"), statistics.median(gpu) if gpu else float("nan"))


def measure(tool, args, config, rate, seconds, pause_seconds, timing_log=False):
    """Runs one test; returns its figures, or an error text."""
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace.jsonl")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("ZVAPI_", "DM_VENDOR", "D3D12_", "VRDISPTEST_"))}
        env.update(ZVAPI_SIM_STATE=os.path.join(folder, "state.json"), ZVAPI_SIM_TRACE=trace)
        timing = os.path.join(folder, "timing.jsonl")
        if timing_log:
            env["VRDISPTEST_TIMING"] = timing
        if config is not None:
            env["ZVAPI_SIM_CONFIG"] = os.path.join(folder, "config.json")
            with open(env["ZVAPI_SIM_CONFIG"], "w") as config_file:
                json.dump(config, config_file)
        errors = open(os.path.join(folder, "stderr.txt"), "w+")  # a file: a pipe left unread could fill up
        process = subprocess.Popen([tool] + args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=errors,
                                   env=env)
        try:
            if not wait_for_scanout(trace, process, 60.0):
                process.kill()
                process.wait()
                errors.seek(0)
                return "no frame shown: " + errors.read().strip()[:200]
            time.sleep(1.0)  # the first frames are not part of the figures
            run_start, cpu_start = time.monotonic(), cpu_seconds(process.pid)
            time.sleep(seconds)
            run_end, cpu_run_end = time.monotonic(), cpu_seconds(process.pid)
            process.stdin.write(b"3\n")  # blank: the worker pauses
            process.stdin.flush()
            time.sleep(0.5)
            pause_start, cpu_pause_start = time.monotonic(), cpu_seconds(process.pid)
            time.sleep(pause_seconds)
            pause_end, cpu_pause_end = time.monotonic(), cpu_seconds(process.pid)
            process.communicate(b"q\n", timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            errors.close()
        entries = read_trace(trace)
        # The log's first second is left out, as the trace's is.
        render_cpu, render_gpu = timing_log_medians(timing, 1e6) if timing_log else (float("nan"), float("nan"))

    # The running window ends where the blank key reached the driver.
    blanked = [e["t_us"] for e in entries if e.get("op") == "dmSetDisplayState" and e.get("state") == 3]
    if not blanked:
        return "the display was never blanked"
    window = (blanked[0] - seconds * 1e6, blanked[0])
    presents = {}
    latencies = []
    shown = 0
    for entry in entries:
        if entry.get("op") == "dmPresentSurface" and "seq" in entry:
            presents[entry["seq"]] = entry["t_us"]
        scanout = entry.get("scanout")
        if scanout and scanout["display"] == 0 and window[0] <= entry["t_us"] < window[1]:
            shown += 1
            if scanout["seq"] in presents:
                latencies.append((entry["t_us"] - presents[scanout["seq"]]) / 1000.0)
    return {
        "shown": shown / (seconds * rate),
        "median": statistics.median(latencies) if latencies else float("nan"),
        "p99": percentile(latencies, 0.99) if latencies else float("nan"),
        "running": (cpu_run_end - cpu_start) / (run_end - run_start),
        "paused": (cpu_pause_end - cpu_pause_start) / (pause_end - pause_start),
        "render_cpu": render_cpu,
        "render_gpu": render_gpu,
    }


class BusyProcesses:
    """`count` processes that only spin, for the length of a `with` block."""

    def __init__(self, count):
        self.count = count
        self.processes = []

    def __enter__(self):
        self.processes = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(self.count)]
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            process.kill()
        for process in self.processes:
            process.wait()


def measure_repeated(runs, load, variants, *args):
    """measure() `runs` times for each timing-log variant (off, on) beside `load` busy processes, the
    variants in turn so both see the same machine load: per variant the median of each figure, or the
    first error text."""
    results = {variant: [] for variant in variants}
    for _ in range(max(1, runs)):
        for variant in variants:
            with BusyProcesses(load):
                result = measure(*args, timing_log=variant)
            if isinstance(result, str):
                return result
            results[variant].append(result)
    return {variant: {key: statistics.median(r[key] for r in rs) for key in rs[0]} for variant, rs in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", default=os.path.join(REPO, "build/default/bin/vrdisptest"))
    parser.add_argument("--config", action="append",
                        help="pacing configuration (repeatable; default: every bench/pacing/*.json)")
    parser.add_argument("--command", help="the tool's arguments, measured instead of the configurations' tests")
    parser.add_argument("--seconds", type=float, default=20.0, help="running time measured (default 20)")
    parser.add_argument("--pause-seconds", type=float, default=5.0, help="paused time measured (default 5)")
    parser.add_argument("--picture", help="picture of the image test (default: a generated 1024x1024 PNG)")
    parser.add_argument("--test", action="append", choices=sorted(TESTS),
                        help="only this test of the configurations (repeatable; default: every test each lists)")
    parser.add_argument("--repeat", type=int, default=1,
                        help="runs per test; the figures are the medians over them (default 1)")
    parser.add_argument("--load", type=int, default=0,
                        help="also measure every test with this many busy processes beside it (default 0: not)")
    parser.add_argument("--timing-log", action="store_true",
                        help="run each test with the tool's timing log off and on, in turn")
    options = parser.parse_args()
    # Ended from outside: the busy processes and the tool under test end with the script.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    configs = options.config or sorted(glob.glob(os.path.join(REPO, "bench/pacing/*.json")))
    with tempfile.TemporaryDirectory() as folder:
        picture = options.picture
        if picture is None:
            picture = os.path.join(folder, "picture.png")
            write_picture(picture)
        pictures = {}
        print(f"{options.seconds:.0f} s running, {options.pause_seconds:.0f} s blanked per test; "
              f"load average at start {os.getloadavg()[0]:.2f}")
        variants = [False, True] if options.timing_log else [False]
        extra = " render cpu | render gpu |" if options.timing_log else ""
        for load in [0] + ([options.load] if options.load else []):
            print(f"\n{load} busy processes beside each test:\n" if options.load else "", end="")
            print(f"| mode | test | shown | latency median | latency p99 | period | cpu running | cpu paused |{extra}")
            print(f"|---|---|---|---|---|---|---|---|" + "---|---|" * bool(options.timing_log))
            for path in configs:
                with open(path) as config_file:
                    pacing = json.load(config_file)
                config, rate = driver_config(pacing)
                if options.command:
                    tests = [(options.command, shlex.split(options.command))]
                else:
                    names = options.test or pacing["tests"]
                    tests = [(name, TESTS[name]) for name in names]
                for name, args in tests:
                    args = [arg.replace("{picture}", picture) for arg in args]
                    for large in LARGE_PICTURES:
                        if any("{" + large + "}" in arg for arg in args):
                            if large not in pictures:
                                pictures[large] = write_large_picture(folder, large)
                            args = [arg.replace("{" + large + "}", pictures[large]) for arg in args]
                    results = measure_repeated(options.repeat, load, variants, options.tool, args, config, rate,
                                               options.seconds, options.pause_seconds)
                    if isinstance(results, str):
                        print(f"| {pacing['mode']} | {name} | {results} | | | | | |")
                        continue
                    for variant, result in results.items():
                        label = name + (" (log on)" if variant else " (log off)") * bool(options.timing_log)
                        logged = ""
                        if options.timing_log:
                            logged = (f" {result['render_cpu']:.2f} ms | {result['render_gpu']:.2f} ms |"
                                      if variant else " | |")
                        print(f"| {pacing['mode']} | {label} | {100 * result['shown']:.1f}% | "
                              f"{result['median']:.2f} ms | {result['p99']:.2f} ms | {1000 / rate:.2f} ms | "
                              f"{result['running']:.3f} s/s | {result['paused']:.3f} s/s |{logged}")
                    sys.stdout.flush()
        print(f"load average at end {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
