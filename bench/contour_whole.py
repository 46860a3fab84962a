#!/usr/bin/python3
"""Whole qox2qox runs (read, trace, write) against contourpy's tracing, on
the grids and levels that `contour_bench --dump=DIR` wrote.

    contour_whole.py DIR QOX2QOX [ROUNDS] [THREADS]

For each grid and level set, writes one binary CONTOUR file (the dumped
arrays, the traced levels given explicitly), times contourpy's lines() over
the levels (serial, line type Separate, best of ROUNDS) and qox2qox to binary
output with PLOTDATA_THREADS=1 and =THREADS (alternating, ROUNDS each), and
prints the medians, the spread, the ratios and the peak memory per grid
point. The serial and threaded outputs are compared byte for byte.
"""
import os
import statistics
import subprocess
import sys
import time

import numpy as np
import contourpy


def load(path):
    return np.fromfile(path, dtype="<f8")


def write_qox(path, x, y, z, levels):
    with open(path, "wb") as f:
        f.write(b"$ DATA=CONTOUR NAME=\"bench\"\n% interp=0\n% contours=(")
        f.write(" ".join(repr(float(v)) for v in levels).encode())
        f.write(b")\n")
        for name, a in (("X", x), ("Y", y)):
            f.write(b"%% N%s=%d\n%% %sGRID\n%% BINARY=True\n" % (name.encode(), len(a), name.encode()))
            f.write(a.astype("<f8").tobytes())
        f.write(b"# z-array\n% BINARY=True\n")
        f.write(z.astype("<f8").tobytes())
        f.write(b"\n$ END\n")


def without_date(path):
    """The output without the run date of its header."""
    with open(path, "rb") as f:
        data = f.read()
    start = data.find(b"Run Date")
    return data if start < 0 else data[:start] + data[data.find(b"\n", start):]


def run(qox2qox, src, out, threads):
    env = dict(os.environ, PLOTDATA_THREADS=str(threads))
    t = subprocess.run(["/usr/bin/time", "-f", "%e %M", qox2qox, "-b", "-o", out, src],
                       env=env, capture_output=True, text=True)
    wall, kib = t.stderr.strip().splitlines()[-1].split()
    return float(wall), int(kib)


def main():
    d, qox2qox = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    threads = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    print("%-7s %-9s %8s %21s %21s %7s %7s %9s %9s" %
          ("grid", "levels", "cpy s", "serial s (min-max)", "%d thr s (min-max)" % threads,
           "ser/cp", "thr/cp", "B/pt ser", "B/pt thr"))
    for g in ("smooth", "noisy"):
        x, y = load("%s/%s.x" % (d, g)), load("%s/%s.y" % (d, g))
        z = load("%s/%s.z" % (d, g)).reshape(len(y), len(x))
        for s in ("default", "levels20"):
            levels = load("%s/%s.%s.levels" % (d, g, s))
            src = "%s/%s.%s.qox" % (d, g, s)
            write_qox(src, x, y, z, levels)
            gen = contourpy.contour_generator(x, y, z, line_type="Separate", quad_as_tri=False)
            best = 1e300
            for _ in range(rounds):
                t0 = time.perf_counter()
                for v in levels:
                    gen.lines(v)
                best = min(best, time.perf_counter() - t0)
            ser, thr = [], []
            for _ in range(rounds):
                ser.append(run(qox2qox, src, src + ".1.out", 1))
                thr.append(run(qox2qox, src, src + ".n.out", threads))
            same = without_date(src + ".1.out") == without_date(src + ".n.out")
            ms = statistics.median(w for w, _ in ser)
            mt = statistics.median(w for w, _ in thr)
            npts = x.size * y.size
            print("%-7s %-9s %8.3f %8.3f (%.2f-%.2f) %8.3f (%.2f-%.2f) %7.2f %7.2f %9.0f %9.0f%s" %
                  (g, s, best, ms, min(w for w, _ in ser), max(w for w, _ in ser), mt,
                   min(w for w, _ in thr), max(w for w, _ in thr), ms / best, mt / best,
                   max(k for _, k in ser) * 1024 / npts, max(k for _, k in thr) * 1024 / npts,
                   "" if same else "  OUTPUT DIFFERS"))
            for suffix in (".1.out", ".n.out"):
                os.remove(src + suffix)


if __name__ == "__main__":
    main()
