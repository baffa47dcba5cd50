#!/usr/bin/env python3
"""One save into a folder of 100 000 files beside the same save into an empty folder: each round
starts a fresh script host that loads a picture and saves it as PNG into the folder (a process's
first write into it), the two folders in turn, the order swapped every round. A write looks only
at its own target's names for files dead writers left, never over the folder, so the crowded
folder may cost no more than the empty one: the aim is a ratio of at most 1.1 between the saves'
own times (the member's time as `--trace` reports it, medians over the rounds). The process's CPU
time (load and start included) is printed beside it. The crowded folder is made here, of empty
files, and removed after.

usage: crowded_folder.py BUILD_DIR [--files N] [--runs N]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

AIM = 1.1
TRACE = re.compile(r"SaveAsPNG\(.*\) = 0, status 0 OK, ([0-9.]+) ms")


def run(host, script, env):
    """The save's traced milliseconds and the process's CPU seconds."""
    proc = subprocess.Popen([host, "--trace", script], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    _, _, usage = os.wait4(proc.pid, 0)
    errors = proc.stderr.read()
    proc.stderr.close()
    found = TRACE.search(errors)
    if not found:
        raise RuntimeError(f"no traced save: {errors}")
    return float(found.group(1)), usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    host = os.path.join(build, "vexiro")
    if not shutil.which("convert") or not os.path.exists(host):
        print(f"crowded folder skipped: missing {'convert' if not shutil.which('convert') else host}")
        return 0
    env = dict(os.environ, LD_LIBRARY_PATH=build, VEXIRO_PLUGIN_PATH=os.path.join(build, "plugins"))
    with tempfile.TemporaryDirectory(prefix="vxcrowded") as scratch:
        picture = os.path.join(scratch, "picture.png")
        subprocess.run(["convert", "-size", "640x480", "gradient:red-blue", picture], check=True)
        folders = {"empty": os.path.join(scratch, "empty"), "crowded": os.path.join(scratch, "crowded")}
        for folder in folders.values():
            os.mkdir(folder)
        for i in range(args.files):
            os.close(os.open(os.path.join(folders["crowded"], f"scan-{i:06d}.png"), os.O_CREAT | os.O_WRONLY, 0o644))
        scripts = {}
        for name, folder in folders.items():
            scripts[name] = os.path.join(scratch, f"{name}.vxs")
            with open(scripts[name], "w") as f:
                f.write(f'id = CreateImageFromFile("{picture}")\nexpect GetStat() = 0\n'
                        f'SaveAsPNG "{os.path.join(folder, "out.png")}"\nexpect GetStat() = 0\n')
        samples = {name: [] for name in folders}
        for round_ in range(args.runs):
            order = list(folders) if round_ % 2 == 0 else list(reversed(folders))
            for name in order:
                samples[name].append(run(host, scripts[name], env))
                os.remove(os.path.join(folders[name], "out.png"))
        save = {name: statistics.median(s[0] for s in runs) for name, runs in samples.items()}
        cpu = {name: statistics.median(s[1] for s in runs) for name, runs in samples.items()}
    ratio = save["crowded"] / max(save["empty"], 1e-6)
    print(f"one save into a folder of {args.files} files beside one into an empty folder, a fresh process a save, "
          f"median of {args.runs} interleaved rounds")
    print(f"{'folder':8} {'save ms':>8} {'process cpu ms':>15}")
    for name in folders:
        print(f"{name:8} {save[name]:8.2f} {cpu[name] * 1000:15.1f}")
    print(f"crowded / empty: save {ratio:.2f}, process cpu {cpu['crowded'] / max(cpu['empty'], 1e-6):.2f}   "
          f"aim <= {AIM} {'holds' if ratio <= AIM else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
