#!/usr/bin/python3
"""The Python module against numpy's own tools, in one run.

    PYTHONPATH=BUILD/python/site python_contour.py [ROUNDS] [SCRATCH_DIR] [THREADS]

1. plotdata.contour against contourpy.contour_generator(x, y, z,
   name="serial", line_type="Separate").lines(level) on the same numpy
   arrays: the smooth and the noisy 2000 x 2000 grids of contour_bench.cpp,
   10 levels evenly inside the values' range. A contourpy round makes the
   generator and asks for every level; a plotdata round is one call for all
   levels, once on one thread (PLOTDATA_THREADS=1, to compare with
   contourpy's serial tracer) and once on THREADS (default 4). The three
   alternate, ROUNDS rounds each (default 5); medians, the spread, and the
   ratios to contourpy.
2. plotdata.read of a binary CURVE2D file of 10 million points (written by
   the module in SCRATCH_DIR, default a temporary folder), its curve taken as
   an (n, 3) array, against numpy.fromfile of the same bytes (the x and y
   arrays of the block), alternating, medians of ROUNDS.

bench/python.sh builds the module in Release and runs this.
"""
import os
import statistics
import sys
import tempfile
import time

import numpy as np

import plotdata

N = 2000
LEVELS = 10
POINTS = 10_000_000


def splitmix(h):
    """contour_bench.cpp's hash, on uint64 arrays (wrapping arithmetic)."""
    with np.errstate(over="ignore"):
        h = h + np.uint64(0x9E3779B97F4A7C15)
        h = (h ^ (h >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        h = (h ^ (h >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
    return h ^ (h >> np.uint64(31))


def grids():
    """The grids of contour_bench.cpp: smooth and noisy (uniform in [0, 1),
    53 random bits), on x in [0, 10] and y in [0, 8]."""
    i = np.arange(N, dtype=np.float64)
    x = 10.0 * i / (N - 1)
    y = 8.0 * i / (N - 1)
    smooth = (np.sin(x)[None, :] * np.cos(1.3 * y)[:, None]
              + 0.3 * np.sin(2.7 * x[None, :] + y[:, None]))
    index = (np.arange(N, dtype=np.uint64)[None, :]
             + np.arange(N, dtype=np.uint64)[:, None] * np.uint64(N))
    noisy = (splitmix(index) >> np.uint64(11)).astype(np.float64) * 2.0 ** -53
    return x, y, {"smooth": smooth, "noisy": noisy}


def timed(f):
    t0 = time.perf_counter()
    result = f()
    return time.perf_counter() - t0, result


def spread(times):
    return "%8.3f (%.3f-%.3f)" % (statistics.median(times), min(times), max(times))


def bench_contour(rounds, threads):
    import contourpy

    x, y, surfaces = grids()
    print("== plotdata.contour against contourpy (serial, Separate), %d x %d, %d levels, "
          "median of %d" % (N, N, LEVELS, rounds))
    print("%-7s %22s %22s %22s %8s %8s %9s" % (
        "grid", "contourpy s", "plotdata 1 thr s", "plotdata %d thr s" % threads,
        "1thr/cp", "%dthr/cp" % threads, "points"))
    for name, z in surfaces.items():
        lo, hi = float(z.min()), float(z.max())
        levels = [lo + (hi - lo) * k / (LEVELS + 1) for k in range(1, LEVELS + 1)]

        def run_contourpy():
            gen = contourpy.contour_generator(x, y, z, name="serial", line_type="Separate")
            return [gen.lines(level) for level in levels]

        def run_plotdata(n):
            os.environ["PLOTDATA_THREADS"] = str(n)
            return plotdata.contour(z, x, y, levels)

        cp, one, many = [], [], []
        for _ in range(rounds):
            t, theirs = timed(run_contourpy)
            cp.append(t)
            del theirs
            t, ours = timed(lambda: run_plotdata(1))
            one.append(t)
            t, ours = timed(lambda: run_plotdata(threads))
            many.append(t)
        points = sum(len(c) for _, curves in ours for c in curves)
        del ours
        print("%-7s %22s %22s %22s %8.2f %8.2f %9d" % (
            name, spread(cp), spread(one), spread(many),
            statistics.median(one) / statistics.median(cp),
            statistics.median(many) / statistics.median(cp), points))
    os.environ.pop("PLOTDATA_THREADS", None)


def bench_read(rounds, scratch):
    path = os.path.join(scratch, "curve10m.qox")
    n = POINTS
    t = np.linspace(0.0, 1000.0, n)
    plotdata.write(path, plotdata.curve(np.column_stack([t, np.sin(t)]), name="big"),
                   binary=True)
    del t
    data = open(path, "rb").read()
    # the block's x and y arrays follow the line that announces them
    marker = b"%% BINARY=True npts=%d\n" % n
    offset = data.index(marker) + len(marker)
    del data
    size = os.path.getsize(path)

    def run_plotdata():
        (d,) = plotdata.read(path)
        return d.curves[0]

    def run_fromfile():
        return np.fromfile(path, dtype="<f8", count=2 * n, offset=offset).reshape(2, n)

    ours_t, np_t = [], []
    for _ in range(rounds):
        t1, a = timed(run_plotdata)
        ours_t.append(t1)
        t2, b = timed(run_fromfile)
        np_t.append(t2)
        assert np.array_equal(a[:, 0], b[0]) and np.array_equal(a[:, 1], b[1])
        del a, b
    print("== plotdata.read against numpy.fromfile, binary CURVE2D of %d points (%.0f MB), "
          "median of %d" % (n, size / 1e6, rounds))
    print("%-16s %22s %9s" % ("", "s (min-max)", "MB/s"))
    print("%-16s %22s %9.0f" % ("numpy.fromfile", spread(np_t), size / 1e6 / statistics.median(np_t)))
    print("%-16s %22s %9.0f" % ("plotdata.read", spread(ours_t), size / 1e6 / statistics.median(ours_t)))
    print("read/fromfile %.2f" % (statistics.median(ours_t) / statistics.median(np_t)))
    os.remove(path)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    threads = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    if len(sys.argv) > 2:
        scratch = sys.argv[2]
        os.makedirs(scratch, exist_ok=True)
        bench_contour(rounds, threads)
        bench_read(rounds, scratch)
    else:
        with tempfile.TemporaryDirectory() as scratch:
            bench_contour(rounds, threads)
            bench_read(rounds, scratch)


if __name__ == "__main__":
    main()
