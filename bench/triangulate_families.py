#!/usr/bin/env python3
"""CNtriangulate_polygon against scipy.spatial.Delaunay (Qhull) on families
of point sets, one core each, runs alternating.

    triangulate_families.py TIMER SCRATCH [--sizes N,...] [--scaling N,...]
                            [--runs R] [--families NAME,...]

CORES (environment, default "2,3") are the cores of ours and of scipy.
TIMER is `triangulate_bench` (its --time mode times the triangulation alone,
without reading the file or building the input list). For each family and
each size of --sizes the table gives the median time of both and the median,
lowest and highest of the per-run ratios (ours over scipy's). For --scaling
the exponent k of time ~ n^k is fitted by least squares on log time against
log n, once on the medians and once on each run's times, whose lowest and
highest exponent are the spread.

Families: uniform (unit square), clustered (60 Gaussian clusters of width
0.005 about uniform centres), lattice (a square integer lattice, shuffled),
ring-E (random angles on the unit circle, radius 1 + 10^-E * u with u
uniform in [-1, 1]) for E = 2..9, circle (random angles, radius 1 exactly as
cos and sin give it). Seeds are fixed: every run sees the same points.
"""
import argparse
import math
import os
import statistics
import subprocess
import sys
import time

import numpy as np


def family_points(name, n, seed):
    rng = np.random.default_rng(seed)
    if name == "uniform":
        return rng.random((n, 2))
    if name == "clustered":
        centres = rng.random((60, 2))
        which = rng.integers(0, 60, n)
        return centres[which] + rng.normal(0.0, 0.005, (n, 2))
    if name == "lattice":
        k = math.isqrt(n)
        while k * k < n:
            k += 1
        xs, ys = np.meshgrid(np.arange(k, dtype=float), np.arange(k, dtype=float))
        pts = np.column_stack([xs.ravel(), ys.ravel()])[:n]
        rng.shuffle(pts)
        return pts
    if name == "circle" or name.startswith("ring-"):
        angle = rng.random(n) * 2.0 * math.pi
        radius = np.ones(n)
        if name != "circle":
            radius = 1.0 + 10.0 ** -int(name[5:]) * rng.uniform(-1.0, 1.0, n)
        return np.column_stack([radius * np.cos(angle), radius * np.sin(angle)])
    raise ValueError(name)


def write(points, path):
    np.ascontiguousarray(points, dtype="<f8").tofile(path)


def timed_run(core, cmd, env, limit):
    # one run pinned to a core; it prints "seconds triangles". A run past the
    # limit counts as infinitely slow, a failed one as no figure.
    try:
        out = subprocess.run(["taskset", "-c", os.environ.get("CORES", "2,3").split(",")[core]] + cmd,
                             env=env, capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired:
        return math.inf, 0
    if out.returncode != 0:
        return math.nan, 0
    seconds, triangles = out.stdout.split()
    return float(seconds), int(triangles)


def ours(timer, path, limit):
    return timed_run(0, [timer, "--time", path, "1"], dict(os.environ, OMP_NUM_THREADS="1"), limit)


SCIPY_TIMER = """
import sys, time
import numpy as np
from scipy.spatial import Delaunay
pts = np.fromfile(sys.argv[1], dtype="<f8").reshape(-1, 2)
start = time.perf_counter()
tri = Delaunay(pts)
print(time.perf_counter() - start, len(tri.simplices))
"""


def scipy_seconds(path, limit):
    # in a process of its own, so that a run past the limit can be given up
    # (Qhull takes minutes on points exactly on a circle)
    return timed_run(1, [sys.executable, "-c", SCIPY_TIMER, path],
                     dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1"), limit)


def measure(timer, scratch, name, n, runs, limit):
    pts = family_points(name, n, 20270104 + n)
    path = os.path.join(scratch, f"{name}-{n}.bin")
    write(pts, path)
    ours_t, scipy_t = [], []
    triangles = (0, 0)
    for _ in range(runs):
        t, nt = ours(timer, path, limit)
        s, ns = scipy_seconds(path, limit)
        ours_t.append(t)
        scipy_t.append(s)
        triangles = (nt, ns)
        if not (math.isfinite(t) and math.isfinite(s)):
            break
    os.remove(path)
    return ours_t, scipy_t, triangles


def fit(ns, ts):
    xs = [math.log(n) for n in ns]
    ys = [math.log(t) for t in ts]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("timer")
    ap.add_argument("scratch")
    ap.add_argument("--sizes", default="100000,1000000")
    ap.add_argument("--scaling", default="10000,20000,40000,80000,160000,320000")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--limit", type=float, default=120.0, help="seconds before a run is given up")
    ap.add_argument("--families", default="uniform,clustered,lattice," +
                    ",".join(f"ring-{e}" for e in range(2, 10)) + ",circle")
    a = ap.parse_args()
    families = a.families.split(",")
    sizes = [int(v) for v in a.sizes.split(",") if v]
    scaling = [int(v) for v in a.scaling.split(",") if v]

    if sizes:
        print(f"{'family':<10} {'points':>8} {'ours s':>8} {'scipy s':>8} "
              f"{'ratio med':>9} {'min':>6} {'max':>6} {'triangles ours/scipy':>21}")
    for name in families:
        for n in sizes:
            o, s, (nt, ns) = measure(a.timer, a.scratch, name, n, a.runs, a.limit)
            r = [x / y for x, y in zip(o, s)]
            if not all(math.isfinite(x) for x in o + s):
                print(f"{name:<10} {n:>8} ours {o[-1]:.3f} s, scipy {s[-1]:.3f} s "
                      f"(inf: given up past {a.limit:.0f} s)", flush=True)
                continue
            print(f"{name:<10} {n:>8} {statistics.median(o):>8.3f} {statistics.median(s):>8.3f} "
                  f"{statistics.median(r):>9.2f} {min(r):>6.2f} {max(r):>6.2f} {nt:>10}/{ns:<10}",
                  flush=True)
    if scaling:
        print(f"\n{'family':<10} {'exp ours':>8} {'min':>6} {'max':>6} {'exp scipy':>9} "
              f"{'ratio at sizes ' + ','.join(str(n // 1000) + 'k' for n in scaling)}")
    for name in families if scaling else []:
        per = [measure(a.timer, a.scratch, name, n, a.runs, a.limit) for n in scaling]
        if any(not all(math.isfinite(t) for t in o + s) for o, s, _ in per):
            print(f"{name:<10} " + " ".join(f"{n // 1000}k: ours {statistics.median(o):.3f} s "
                                            f"scipy {statistics.median(s):.3f} s"
                                            for n, (o, s, _) in zip(scaling, per)) +
                  f" (inf: given up past {a.limit:.0f} s)", flush=True)
            continue
        med_o = [statistics.median(o) for o, _, _ in per]
        med_s = [statistics.median(s) for _, s, _ in per]
        runs = min(len(o) for o, _, _ in per)
        each = [fit(scaling, [o[k] for o, _, _ in per]) for k in range(runs)]
        ratios = " ".join(f"{x / y:.2f}" for x, y in zip(med_o, med_s))
        print(f"{name:<10} {fit(scaling, med_o):>8.2f} {min(each):>6.2f} {max(each):>6.2f} "
              f"{fit(scaling, med_s):>9.2f} {ratios}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
