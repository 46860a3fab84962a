"""The module's datasets, builders and triangulation."""
import gc
import os
import pathlib
import subprocess
import tracemalloc

import numpy as np
import pytest

import plotdata
from conftest import smooth_grid

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def test_views_are_read_only_and_keep_their_file(tmp_path):
    xyz = np.column_stack([np.arange(5.0), np.arange(5.0) ** 2, -np.arange(5.0)])
    plotdata.write(tmp_path / "c.qox", plotdata.curve(xyz, name="c"), binary=True)
    datasets = plotdata.read(tmp_path / "c.qox")
    curve = datasets[0].curves[0]
    assert curve.shape == (5, 3) and curve.dtype == np.float64
    with pytest.raises(ValueError):
        curve[0, 0] = 9.0
    del datasets
    gc.collect()
    plotdata.read(tmp_path / "c.qox")          # memory freed before would be reused
    assert np.array_equal(curve, xyz)


def test_read_hands_out_views_not_copies(tmp_path):
    """A million-point curve read from binary: its array is a view of the
    library's points (numpy allocates nothing for it, tracemalloc sees it)."""
    n = 1_000_000
    xy = np.column_stack([np.arange(n, dtype=float), np.sqrt(np.arange(n, dtype=float))])
    plotdata.write(tmp_path / "big.qox", plotdata.curve(xy, name="big"), binary=True)
    del xy
    gc.collect()
    tracemalloc.start()
    try:
        (big,) = plotdata.read(tmp_path / "big.qox")
        curve = big.curves[0]
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert curve.shape == (n, 3)
    assert curve[-1, 1] == np.sqrt(n - 1.0)
    assert peak < n * 3 * 8 / 16
    assert curve.base is not None and not curve.flags.owndata


def test_dataset_attributes(tmp_path):
    x, y, z = smooth_grid(12, 9)
    g = plotdata.grid(z, x, y, levels=[-0.5, 0.0, 0.5], name="plate", interp=1,
                      xlabel="x (m)", logx=False)
    assert g.kind == "contour" and g.type
    assert g.name == "plate" and g.label == "plate"
    assert g.options["interp"] == "1"
    assert "x (m)" in g.options["xlabel"]
    assert g.levels.tolist() == [-0.5, 0.0, 0.5]
    assert g.z.shape == (9, 12) and np.array_equal(g.z, z) and g.values is not None
    assert np.array_equal(g.x, x) and np.array_equal(g.y, y)
    xmin, xmax, ymin, ymax, zmin, zmax = g.bounds
    assert (xmin, xmax, ymin, ymax) == (0.0, 10.0, 0.0, 8.0)
    assert (zmin, zmax) == (z.min(), z.max())
    assert {lev for lev, _ in g.contours} == {-0.5, 0.0, 0.5}
    assert all(xy.shape[1] == 2 for _, xy in g.contours)
    assert "plate" in repr(g)

    c = plotdata.curve(np.array([[0.0, 1.0], [2.0, 3.0]]), name="c")
    assert c.kind == "curve2d"
    assert c.x is None and c.z is None and c.values is None
    assert c.vectors.shape == (0, 6) and c.levels.shape == (0,)
    assert plotdata.curve(np.zeros((3, 3))).kind == "curve3d"


def test_mesh_of_a_grid():
    x, y, z = smooth_grid(4, 3)
    rect = plotdata.grid(z, x, y, levels=[0.0]).mesh
    assert rect.nodes.shape == (12, 3) and rect.values.shape == (12,)
    assert rect.rectangles.shape == (6, 4) and rect.triangles.shape == (0, 3)
    # every node is a grid point with its value
    grid_points = {(xi, yj, z[j, i]) for j, yj in enumerate(y) for i, xi in enumerate(x)}
    assert {(p[0], p[1], t) for p, t in zip(rect.nodes.tolist(), rect.values)} == grid_points
    assert rect.rectangles.min() >= 0 and rect.rectangles.max() < 12
    tria = plotdata.grid(z, x, y, levels=[0.0], interp=1).mesh
    assert tria.triangles.shape == (12, 3) and tria.regions.shape == (12,)


def test_vectors():
    x, y = np.array([0.0, 1.0, 2.0]), np.array([0.0, 0.5, 1.0])
    vx, vy, vz = np.array([1.0, 0.0, -1.0]), np.array([0.0, 1.0, 2.0]), np.array([3.0, 2.0, 1.0])
    v = plotdata.vectors(x, y, vx, vy, vz=vz, name="wind")
    assert v.kind == "vector"
    assert np.array_equal(v.vectors, np.column_stack([x, y, np.zeros(3), vx, vy, vz]))
    with pytest.raises(ValueError, match="vy has 2 values, 3"):
        plotdata.vectors(x, y, vx, vy[:2])


def test_several_curves_and_their_options():
    a = np.column_stack([np.arange(4.0), np.arange(4.0)])
    b = np.column_stack([np.arange(3.0), -np.arange(3.0), np.ones(3)])
    d = plotdata.curve([a, b], curve_options=[{"linelabel": "up"}, {"linetype": 3}])
    assert d.kind == "curve3d"
    assert [c.shape for c in d.curves] == [(4, 3), (3, 3)]
    assert np.array_equal(d.curves[1], b)
    assert d.curves[0][:, 2].tolist() == [0.0] * 4
    assert d.curve_options[0].get("linelabel", "").strip('"') == "up"
    assert d.curve_options[1].get("linetype") == "3"
    with pytest.raises(ValueError, match="curve_options"):
        plotdata.curve([a, b], curve_options=[{}])
    with pytest.raises(ValueError, match=r"\(n, 2\) or \(n, 3\)"):
        plotdata.curve(np.zeros((4, 5)))


@pytest.mark.parametrize("value, text", [
    (True, "true"), (False, "false"), (np.bool_(True), "true"), (3, "3"), (np.int64(4), "4"),
    (0.1, "0.1"), (np.float32(0.5), "0.5"), ("x (m)", "x (m)"), ([1, 2.5], "1.0 2.5"),
    (np.array([0.25, 0.75]), "0.25 0.75"),
])
def test_option_values_as_option_line_text(value, text):
    assert plotdata._value_text(value) == text


def test_levels_keyword():
    _, _, z = smooth_grid(20, 20)
    levels = np.linspace(-0.9, 0.9, 60)   # longer than one option line holds
    g = plotdata.grid(z, levels=levels)
    assert g.levels.tolist() == levels.tolist()
    by_count = plotdata.grid(z, levels=6)
    assert by_count.options.get("nsteps", "").strip() == "6"


def test_triangulate_is_the_mesh_of_scattered_points():
    rng = np.random.default_rng(11)
    x, y = rng.random(200), rng.random(200)
    tri = plotdata.triangulate(x, y)
    assert tri.ndim == 2 and tri.shape[1] == 3 and tri.dtype == np.intp
    assert tri.min() >= 0 and tri.max() < 200
    # counter-clockwise, and together they cover the convex hull
    a, b, c = (np.column_stack([x[tri[:, k]], y[tri[:, k]]]) for k in range(3))
    area2 = (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])
    assert (area2 > 0).all()
    spatial = pytest.importorskip("scipy.spatial")
    assert np.isclose(area2.sum() / 2, spatial.ConvexHull(np.column_stack([x, y])).volume)
    # every point is a corner of some triangle
    assert set(tri.ravel().tolist()) == set(range(200))
    mesh = plotdata.points(x, y, x * y, levels=[0.25]).mesh
    assert np.array_equal(mesh.triangles, tri)
    assert np.array_equal(mesh.nodes[:, :2], np.column_stack([x, y]))


def programs_dir():
    program = os.environ.get("PLOTDATA_QOX2QOX")
    if not program:
        pytest.skip("PLOTDATA_QOX2QOX names no qox2qox (ctest sets it)")
    return pathlib.Path(program).parent


@pytest.mark.parametrize("example, fmt, program", [
    ("boreholes.zentra", "zentra", "zentra2qox"),
    ("dyes.morvik", "morvik", "morvik2qox"),
])
def test_foreign_formats_read_as_their_converter(tmp_path, example, fmt, program):
    out = tmp_path / "converted.qox"
    done = subprocess.run([str(programs_dir() / program), "-b", "-o", str(out),
                           str(EXAMPLES / example)], capture_output=True)
    assert done.returncode == 0
    (direct,) = plotdata.read(EXAMPLES / example, format=fmt)
    (converted,) = plotdata.read(out)
    assert direct.kind == converted.kind
    assert direct.options == converted.options
    assert len(direct.curves) == len(converted.curves) > 0
    for a, b in zip(direct.curves, converted.curves):
        assert np.array_equal(a, b)
    assert plotdata.read(EXAMPLES / example, format=fmt.upper())[0].kind == direct.kind


def test_write_takes_datasets_of_several_reads(tmp_path):
    a = plotdata.curve(np.zeros((2, 2)), name="a")
    b = plotdata.read(EXAMPLES / "wind.qox")[0]
    plotdata.write(tmp_path / "both.qox", (a, b))
    assert [d.label for d in plotdata.read(tmp_path / "both.qox")] == ["a", b.label]
    with pytest.raises(TypeError):
        plotdata.write(tmp_path / "bad.qox", [a, "b"])


def test_readme_example_runs(tmp_path, monkeypatch):
    readme = (EXAMPLES.parent / "README.md").read_text()
    block = readme.split("## Python\n\n", 1)[1]
    lines = []
    for line in block.splitlines():
        if line and not line.startswith("    "):
            break
        lines.append(line[4:])
    code = "\n".join(lines).replace('"examples/', '"%s/' % EXAMPLES)
    assert "plotdata.read(" in code and "plotdata.contour(" in code
    monkeypatch.chdir(tmp_path)
    exec(compile(code, "README.md", "exec"), {})
    assert len(plotdata.read(tmp_path / "out.qox")) == 2


# The library takes option texts as C strings: a NUL would silently cut the
# text there, so such a keyword or value is refused.
@pytest.mark.parametrize("build", [
    lambda: plotdata.grid(np.zeros((3, 3)), levels=[0.5], toplabel="p\0q"),
    lambda: plotdata.curve(np.zeros((2, 2)), xlabel=["a", "b\0c"]),
    lambda: plotdata.curve(np.zeros((2, 2)), curve_options=[{"linelabel": "\0"}]),
    lambda: plotdata.vectors([0.0], [0.0], [1.0], [1.0], **{"vscale\0": 1}),
])
def test_option_text_with_a_nul_is_refused(build):
    with pytest.raises(ValueError, match="NUL"):
        build()


@pytest.mark.parametrize("count", [2**31, -2**31 - 1, 2**40])
def test_level_count_beyond_an_int_is_refused(count):
    z = np.arange(9.0).reshape(3, 3)
    with pytest.raises(ValueError, match="does not fit"):
        plotdata.contour(z, levels=count)
