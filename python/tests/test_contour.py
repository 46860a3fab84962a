"""plotdata.contour: the converter's tracing of the same grid point for point,
contourpy's curves where it is installed, and no copy of a float64
C-ordered grid."""
import gc
import tracemalloc

import numpy as np
import pytest

import plotdata
from conftest import inside_levels, noisy_grid, smooth_grid


def write_grid_file(path, x, y, z, levels=None, nsteps=None, interp=0):
    """A CONTOUR block with the arrays in binary, written here rather than by
    the module, so that the converter reads exactly these doubles."""
    with open(path, "wb") as f:
        f.write(b'$ DATA=CONTOUR NAME="grid"\n%% interp=%d\n' % interp)
        if levels is not None:
            f.write(("%% contours=(%s)\n" % " ".join(repr(float(v)) for v in levels)).encode())
        if nsteps is not None:
            f.write(b"%% nsteps=%d\n" % nsteps)
        for name, a in ((b"X", x), (b"Y", y)):
            f.write(b"%% N%s=%d\n%% %sGRID\n%% BINARY=True\n" % (name, len(a), name))
            f.write(np.asarray(a, dtype="<f8").tobytes())
        f.write(b"% BINARY=True\n")
        f.write(np.ascontiguousarray(z, dtype="<f8").tobytes())
        f.write(b"\n$ END\n")


def grouped(dataset):
    """A traced dataset's curves as [(level, [(n, 2) arrays])], levels in order."""
    out = []
    for level, xy in dataset.contours:
        if not out or out[-1][0] != level:
            out.append((level, []))
        out[-1][1].append(xy)
    return out


def without_empty(levels):
    return [(lev, curves) for lev, curves in levels if curves]


def assert_same_curves(got, want):
    assert [lev for lev, _ in got] == [lev for lev, _ in want]
    for (lev, a), (_, b) in zip(got, want):
        assert len(a) == len(b), "level %r" % lev
        for i, (p, q) in enumerate(zip(a, b)):
            assert p.shape == q.shape and np.array_equal(p, q), "level %r curve %d" % (lev, i)


GRIDS = {
    "smooth": lambda: smooth_grid(41, 33),
    "noisy": lambda: noisy_grid(19, 23),
    # a plateau: whole cells at one value, levels through their corners' range
    "plateau": lambda: (np.arange(6.0), np.arange(5.0),
                        np.minimum(np.add.outer(np.arange(5.0), np.arange(6.0)), 4.0)),
}


@pytest.mark.parametrize("layout", [0, 1, 2, 3])
@pytest.mark.parametrize("grid", sorted(GRIDS))
def test_contour_traces_as_the_converter(tmp_path, qox2qox, grid, layout):
    x, y, z = GRIDS[grid]()
    levels = inside_levels(z, 9)
    src = tmp_path / "grid.qox"
    write_grid_file(src, x, y, z, levels=levels, interp=layout)
    # --exact: the levels are written as text, with all their digits
    (converted,) = plotdata.read(qox2qox(src, "-b", "--exact"))
    ours = plotdata.contour(z, x, y, levels=levels, layout=layout)
    assert [lev for lev, _ in ours] == sorted(levels)
    if layout != 3:     # a cell plot's flat cells give no curves
        assert sum(len(c) for _, c in ours) > 0
    assert_same_curves(without_empty(ours), grouped(converted))


@pytest.mark.parametrize("count", [1, 4, 10, 25])
def test_level_count_chooses_the_levels_nsteps_does(tmp_path, qox2qox, count):
    x, y, z = smooth_grid(30, 20)
    src = tmp_path / "grid.qox"
    write_grid_file(src, x, y, z, nsteps=count)
    (converted,) = plotdata.read(qox2qox(src, "-b", "--exact"))
    ours = plotdata.contour(z, x, y, levels=count)
    assert_same_curves(without_empty(ours), grouped(converted))
    traced = [lev for lev, c in ours if c]
    assert traced == [lev for lev in converted.levels if z.min() < lev < z.max()]


def test_grid_builder_traces_as_contour():
    x, y, z = smooth_grid(35, 28)
    levels = inside_levels(z, 6)
    for layout in (0, 1, 2, 3):
        built = plotdata.grid(z, x, y, levels=levels, interp=layout)
        assert_same_curves(grouped(built),
                           without_empty(plotdata.contour(z, x, y, levels, layout=layout)))


def test_default_coordinates_are_indices():
    _, _, z = noisy_grid(12, 9)
    levels = [0.3, 0.7]
    assert_same_curves(plotdata.contour(z, levels=levels),
                       plotdata.contour(z, np.arange(12.0), np.arange(9.0), levels))


def test_any_layout_of_the_array_traces_alike():
    x, y, z = smooth_grid(26, 21)
    levels = inside_levels(z, 5)
    want = plotdata.contour(z, x, y, levels)
    fortran = np.asfortranarray(z)
    strided = np.zeros((21, 52))
    strided[:, ::2] = z
    for other in (fortran, strided[:, ::2], z.astype(">f8"), z.tolist()):
        assert_same_curves(plotdata.contour(other, x, y, levels), want)
    # integer values are converted
    zi = np.add.outer(np.arange(7), np.arange(9))
    assert_same_curves(plotdata.contour(zi, levels=[2.5, 7.5]),
                       plotdata.contour(zi.astype(float), levels=[2.5, 7.5]))


def test_layout_names():
    x, y, z = smooth_grid(15, 12)
    for number, name in enumerate(("rect", "tria2", "tria4", "rect2")):
        assert_same_curves(plotdata.contour(z, x, y, [0.1], layout=name),
                           plotdata.contour(z, x, y, [0.1], layout=number))


@pytest.mark.parametrize("call, message", [
    (lambda: plotdata.contour(np.zeros(5), levels=[0.5]), "two-dimensional"),
    (lambda: plotdata.contour(np.zeros((3, 4)), np.arange(3.0), levels=[0.5]), "x has 3 values, 4"),
    (lambda: plotdata.contour(np.zeros((3, 4)), None, np.arange(4.0), levels=[0.5]), "y has 4 values, 3"),
    (lambda: plotdata.contour(np.zeros((3, 4)), layout=7), "layout"),
    (lambda: plotdata.contour(np.zeros((3, 4)), layout="round"), "layout"),
    (lambda: plotdata.contour(np.zeros((3, 4)), levels=[[0.5]]), "levels"),
])
def test_bad_arguments(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_curves_are_read_only_views_that_keep_their_owner():
    x, y, z = smooth_grid(30, 30)
    levels = plotdata.contour(z, x, y, [0.2])
    curve = levels[0][1][0]
    first = curve.copy()
    with pytest.raises(ValueError):
        curve[0, 0] = 1.0
    del levels
    gc.collect()
    plotdata.contour(z * 2.0, x, y, [0.1, 0.2, 0.3])   # reuse freed memory, if any
    assert np.array_equal(curve, first)


def test_a_float64_c_ordered_grid_is_not_copied():
    """numpy reports its allocations to tracemalloc: tracing a 1000 x 1000
    grid (8 MB) in place takes far less than a copy; a Fortran-ordered grid
    is copied and shows it, so the measurement can tell the two apart."""
    x, y, z = smooth_grid(1000, 1000)
    levels = [0.25]

    def peak(array):
        gc.collect()
        tracemalloc.start()
        try:
            result = plotdata.contour(array, x, y, levels)
            return tracemalloc.get_traced_memory()[1], result
        finally:
            tracemalloc.stop()

    in_place, a = peak(z)
    copied, b = peak(np.asfortranarray(z))
    assert_same_curves(a, b)
    assert copied >= z.nbytes
    assert in_place < z.nbytes / 8


def canonical(curve):
    """The curve as a float array in a canonical start and direction: a closed
    curve (first point repeated at its end) without the repeat, rotated to
    start at its smallest point; either curve reversed if that is smaller."""
    c = np.asarray(curve, dtype=float)
    closed = len(c) > 2 and np.array_equal(c[0], c[-1])
    candidates = []
    for d in (c, c[::-1]):
        if closed:
            d = d[:-1]
            start = min(range(len(d)), key=lambda i: tuple(d[i]))
            d = np.concatenate([d[start:], d[:start]])
        candidates.append(d)
    best = min(candidates, key=lambda d: [tuple(p) for p in d.round(9)])
    return closed, best


def match_curve_sets(ours, theirs, tol):
    """Pairs every curve of ours with one of theirs of the same shape within
    tol (each used once); returns the curves of either side left over and
    the largest difference of the pairs."""
    theirs = [canonical(c) for c in theirs]
    used = [False] * len(theirs)
    left, worst = [], 0.0
    for c in ours:
        closed, a = canonical(c)
        for k, (tclosed, b) in enumerate(theirs):
            if used[k] or tclosed != closed or a.shape != b.shape:
                continue
            diff = np.abs(a - b).max() if a.size else 0.0
            if diff <= tol:
                used[k] = True
                worst = max(worst, diff)
                break
        else:
            left.append(c)
    return left, [b for k, (_, b) in enumerate(theirs) if not used[k]], worst


def test_contourpy_gives_the_same_curves():
    contourpy = pytest.importorskip("contourpy")
    x, y, z = smooth_grid(60, 45)
    levels = inside_levels(z, 8)
    gen = contourpy.contour_generator(x, y, z, name="serial", line_type="Separate")
    ours = dict(plotdata.contour(z, x, y, levels))
    for level in levels:
        theirs = gen.lines(level)
        mine_left, theirs_left, worst = match_curve_sets(ours[level], theirs, 1e-12)
        assert not mine_left and not theirs_left, \
            "level %r: %d of our %d curves and %d of contourpy's %d unmatched" % (
                level, len(mine_left), len(ours[level]), len(theirs_left), len(theirs))
        assert worst <= 1e-12


def cut_points(curves):
    """The distinct points of the curves, sorted (rounded only to find
    repeats, the end of a closed curve or pieces meeting, and to sort: a cut
    on a grid line may miss the line's coordinate in the last bits)."""
    if not curves:
        return np.zeros((0, 2))
    p = np.concatenate([np.asarray(c, dtype=float) for c in curves])
    _, first = np.unique(p.round(9), axis=0, return_index=True)
    p = p[first]
    key = p.round(9)
    return p[np.lexsort((key[:, 1], key[:, 0]))]


def test_contourpy_cuts_a_noisy_grid_at_the_same_points():
    """On noise many cells are saddles, where the two tracers join the cuts
    differently (ours keeps the corners above the level connected, contourpy
    decides by the cell's mean): the curves may differ there, the points where
    the level cuts the cell edges may not."""
    contourpy = pytest.importorskip("contourpy")
    x, y, z = noisy_grid(40, 31)
    levels = inside_levels(z, 6)
    gen = contourpy.contour_generator(x, y, z, name="serial", line_type="Separate")
    for level, curves in plotdata.contour(z, x, y, levels):
        ours, theirs = cut_points(curves), cut_points(gen.lines(level))
        assert len(ours) == len(theirs) > 100, "level %r" % level
        assert np.abs(ours - theirs).max() <= 1e-12, "level %r" % level
