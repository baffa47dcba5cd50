#!/usr/bin/env python3
"""Peak memory of one TIFF load on each route: a 13000 x 13000 16-bit grey page (a file of a few
kilobytes, its Deflate strips all pointing at the same bytes), loaded through the script host by
the format plug-in (the default route, decoded in a helper) and by the platform's own decoder
(DisableVximgplugCodecs True). Both make a 48bppRGB picture of about 967 MiB; the plug-in route's
peak, helpers included, aims to stay within 10 % of the platform route's.

usage: tiff_route_memory.py BUILD_DIR [--runs N]
"""
import argparse
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from roundtrip import medians  # noqa: E402

SIDE = 13000
ROWS_PER_STRIP = 64
GREY = 0x5A3C
AIM = 1.10


def make_page(path):
    """Little-endian 16-bit MinIsBlack grey, Deflate; every full strip shares one compressed block."""
    row = struct.pack("<H", GREY) * SIDE
    full = zlib.compress(row * ROWS_PER_STRIP, 9)
    last_rows = SIDE % ROWS_PER_STRIP or ROWS_PER_STRIP
    last = zlib.compress(row * last_rows, 9)
    strips = (SIDE + ROWS_PER_STRIP - 1) // ROWS_PER_STRIP
    data_at = 8
    last_at = data_at + len(full)
    offsets_at = last_at + len(last)
    counts_at = offsets_at + 4 * strips
    ifd_at = counts_at + 4 * strips
    offsets = [data_at] * (strips - 1) + [last_at]
    counts = [len(full)] * (strips - 1) + [len(last)]
    entries = [(256, 4, 1, SIDE), (257, 4, 1, SIDE), (258, 3, 1, 16), (259, 3, 1, 8), (262, 3, 1, 1),
               (273, 4, strips, offsets_at), (277, 3, 1, 1), (278, 4, 1, ROWS_PER_STRIP), (279, 4, strips, counts_at)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    ifd += struct.pack("<I", 0)
    with open(path, "wb") as f:
        f.write(b"II*\x00" + struct.pack("<I", ifd_at) + full + last)
        f.write(struct.pack(f"<{strips}I", *offsets) + struct.pack(f"<{strips}I", *counts) + ifd)


def script(folder, name, page, platform):
    path = os.path.join(folder, name + ".vxs")
    with open(path, "w") as f:
        f.write(f"DisableVximgplugCodecs {platform}\n"
                f'id = CreateImageFromFile("{page}")\n'
                "expect GetStat() = 0\n"
                "expect GetPixelFormat() = PixelFormat48bppRGB\n")
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    host = os.path.join(build, "vexiro")
    if not os.path.exists(host):
        print(f"TIFF route memory skipped: no {host}")
        return 0
    env = dict(os.environ, LD_LIBRARY_PATH=build, VEXIRO_PLUGIN_PATH=os.path.join(build, "plugins"))
    with tempfile.TemporaryDirectory(prefix="vxroutes") as folder:
        page = os.path.join(folder, "grey16-13000.tif")
        make_page(page)
        tools = {route: f"{host} {script(folder, route.replace(' ', '-'), page, platform)}"
                 for route, platform in (("plug-in route", "False"), ("platform route", "True"))}
        results = medians(tools, env, args.runs)
        print(f"peak memory loading a {SIDE} x {SIDE} 16-bit grey TIFF ({os.path.getsize(page)} bytes) into "
              f"48bppRGB, median of {args.runs}; process trees, helpers included")
        for route, (cpu, _, peak) in results.items():
            print(f"{route:16} {peak / 2**20:8.1f} MiB  {cpu:6.2f} cpu s")
        ratio = results["plug-in route"][2] / max(results["platform route"][2], 1)
        print(f"plug-in route / platform route: {ratio:.3f}  aim <= {AIM:.2f} {'holds' if ratio <= AIM else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
