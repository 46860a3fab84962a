#!/usr/bin/env python3
"""scipy.spatial.Delaunay on the points the C++ benchmark triangulated, and
the two timings side by side.

    triangulate_scipy.py BENCH_JSON POINTS_FILE...

BENCH_JSON is the Google Benchmark output of triangulate_bench; each
POINTS_FILE holds N points as 2N little-endian doubles (x, y), written by
triangulate_bench --write-points. Exits 1 when the triangulation takes more
than twice scipy's time on some size.
"""
import json
import sys
import time

import numpy as np
from scipy.spatial import Delaunay

LIMIT = 2.0  # our time over scipy's


def ours_ms(bench_json):
    with open(bench_json) as f:
        report = json.load(f)
    times = {}
    for b in report["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        n = int(b["name"].split("/")[1])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times[n] = b["real_time"] * scale
    return times


def scipy_ms(points, runs):
    samples = []
    for _ in range(runs):
        start = time.perf_counter()
        tri = Delaunay(points)
        samples.append((time.perf_counter() - start) * 1e3)
    # the best of the runs: the comparison favours scipy
    return min(samples), len(tri.simplices)


def main(argv):
    ours = ours_ms(argv[1])
    status = 0
    print(f"{'points':>8} {'ours ms':>9} {'scipy ms':>9} {'ours/scipy':>10} {'triangles (scipy)':>18}")
    for path in argv[2:]:
        points = np.fromfile(path, dtype="<f8").reshape(-1, 2)
        n = len(points)
        ms, triangles = scipy_ms(points, 7 if n <= 20000 else 5)
        ratio = ours[n] / ms
        flag = "" if ratio <= LIMIT else f"  over {LIMIT}x scipy"
        if flag:
            status = 1
        print(f"{n:>8} {ours[n]:>9.1f} {ms:>9.1f} {ratio:>10.2f} {triangles:>18}{flag}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
