#!/usr/bin/python3
"""Contour tracing against contourpy on the same grids and levels.

    contour_contourpy.py DIR [OURS_JSON]

DIR holds what `contour_bench --dump=DIR` wrote: the grids (<g>.x, <g>.y,
<g>.z) and, for each level set, the traced levels and our curve points of
layout 0. contourpy traces the same array at the same levels (serial,
line type Separate); its time is the best of a few rounds of lines() over
all levels. The cut points are compared edge by edge: a cut on a vertical
grid edge has the edge's x exactly and is compared in y, one on a
horizontal edge in x. OURS_JSON, the Google Benchmark output of
contour_bench, adds our times (the fastest of its rounds, as contourpy's is
the best of its) and the ratio to the table.
"""
import json
import sys
import time

import numpy as np
import contourpy

ROUNDS = 3


def load(path):
    return np.fromfile(path, dtype="<f8")


def nearest_line(lines, v):
    """Index of the grid line nearest to each v, and whether v lies on it
    (contourpy's cuts on an edge may miss the edge's coordinate in the last
    bits, ours never do)."""
    n = len(lines)
    i = np.clip(np.searchsorted(lines, v), 1, n - 1)
    lower = np.abs(v - lines[i - 1]) <= np.abs(lines[i] - v)
    i = np.where(lower, i - 1, i)
    spacing = (lines[-1] - lines[0]) / (n - 1)
    return i, np.abs(v - lines[i]) <= 1e-9 * abs(spacing)


def edge_keys(xs, ys, px, py, level):
    """Key and free coordinate of every point: the edge it lies on."""
    n = len(xs)
    i, on_x = nearest_line(xs, px)
    j, on_y = nearest_line(ys, py)
    # a vertical edge: x is on a grid line, y lies between two rows
    kind = np.where(on_x & on_y, 2, np.where(on_x, 0, np.where(on_y, 1, 3)))
    cell_i = np.where(on_x, i, np.searchsorted(xs, px) - 1)
    cell_j = np.where(on_y, j, np.searchsorted(ys, py) - 1)
    key = ((level.astype(np.int64) * 4 + kind) * (n + 1) + cell_i) * (n + 1) + cell_j
    free = np.where(kind == 0, py, px)
    return key, free, kind


def compare(xs, ys, ours, theirs):
    """Largest difference of the cut points on the edges both cut, and the
    numbers of cut edges only one side has."""
    okey, ofree, okind = edge_keys(xs, ys, ours[:, 1], ours[:, 2], ours[:, 0])
    tkey, tfree, tkind = edge_keys(xs, ys, theirs[:, 1], theirs[:, 2], theirs[:, 0])
    okey, first = np.unique(okey, return_index=True)
    ofree = ofree[first]
    tkey, tfirst = np.unique(tkey, return_index=True)
    tfree = tfree[tfirst]
    common, oi, ti = np.intersect1d(okey, tkey, assume_unique=True, return_indices=True)
    diff = np.abs(ofree[oi] - tfree[ti]).max() if len(common) else float("nan")
    offgrid = int((okind == 3).sum() + (tkind == 3).sum())
    return diff, len(okey) - len(common), len(tkey) - len(common), offgrid


def contourpy_lines(x, y, z, levels):
    gen = contourpy.contour_generator(x, y, z, name="serial",
                                      line_type=contourpy.LineType.Separate)
    return [gen.lines(level) for level in levels]


def main():
    folder = sys.argv[1]
    ours_ms = {}
    if len(sys.argv) > 2:
        with open(sys.argv[2]) as fp:
            for b in json.load(fp)["benchmarks"]:
                if b.get("run_type", "iteration") == "iteration":
                    ours_ms[b["label"]] = b.get("min_ms", b["real_time"])

    print("%-8s %-9s %6s %9s %10s %11s %12s %7s %13s %9s" %
          ("grid", "levels", "layout", "ours ms", "records ms", "contourpy", "ours/cpy", "",
           "max |d| cut", "unmatched"))
    for surface in ("smooth", "noisy"):
        xs = load(f"{folder}/{surface}.x")
        ys = load(f"{folder}/{surface}.y")
        z = load(f"{folder}/{surface}.z").reshape(len(ys), len(xs))
        x2, y2 = np.meshgrid(xs, ys)
        for levelset in ("default", "levels20"):
            levels = load(f"{folder}/{surface}.{levelset}.levels")
            best = float("inf")
            for _ in range(ROUNDS):
                t0 = time.perf_counter()
                lines = contourpy_lines(x2, y2, z, levels)
                best = min(best, time.perf_counter() - t0)
            theirs = np.concatenate([
                np.column_stack([np.full(len(p), k, dtype=float), p])
                for k, per_level in enumerate(lines) for p in per_level])
            ours = load(f"{folder}/{surface}.{levelset}.points").reshape(-1, 3)
            diff, only_ours, only_theirs, offgrid = compare(xs, ys, ours, theirs)
            for layout in (0, 1):
                mine = ours_ms.get(f"{surface} {levelset} layout {layout}")
                built = ours_ms.get(f"{surface} {levelset} layout {layout} records")
                ratio = "%.2f" % (mine / (best * 1e3)) if mine and layout == 0 else "-"
                target = ("over 1.0" if mine and layout == 0 and mine > best * 1e3
                          else "")
                print("%-8s %-9s %6d %9s %10s %11.1f %12s %7s %13s %9s" %
                      (surface, "%s/%d" % (levelset, len(levels)), layout,
                       "%.1f" % mine if mine else "-", "%.1f" % built if built else "-",
                       best * 1e3, ratio, target,
                       "%.3g" % diff if layout == 0 else "",
                       "%d/%d/%d" % (only_ours, only_theirs, offgrid) if layout == 0 else ""))
    print("(ours: fastest of 3 rounds of CNslice_contours on a grid whose mesh waits, as read;"
          " records: the same with the mesh built first; contourpy: best of %d rounds of"
          " lines() at every level; ratio for layout 0 only,"
          " contourpy has no triangle layout; unmatched: cut edges only ours have /"
          " only contourpy has / points off the grid lines)" % ROUNDS)


if __name__ == "__main__":
    main()
