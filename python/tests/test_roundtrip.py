"""Round trips: datasets built by the module, written by it, converted by
qox2qox and read back by the module hold the same data; and the module reads
every example as the converter's own output of it reads."""
import pathlib

import numpy as np
import pytest

import plotdata
from conftest import inside_levels, smooth_grid

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def same_arrays(a, b):
    """Equal shape and values, NaN equal to NaN."""
    if a is None or b is None:
        return a is None and b is None
    return a.shape == b.shape and np.array_equal(a, b, equal_nan=True)


def assert_same_dataset(got, want):
    """Every array and option of got equals want's."""
    assert got.type == want.type and got.kind == want.kind
    assert got.label == want.label
    assert got.options == want.options
    assert len(got.curves) == len(want.curves)
    for i, (a, b) in enumerate(zip(got.curves, want.curves)):
        assert same_arrays(a, b), "curve %d" % i
    assert got.curve_options == want.curve_options
    assert same_arrays(got.levels, want.levels)
    assert [lev for lev, _ in got.contours] == [lev for lev, _ in want.contours]
    for i, ((_, a), (_, b)) in enumerate(zip(got.contours, want.contours)):
        assert same_arrays(a, b), "contour curve %d" % i
    for axis in ("x", "y", "z", "values"):
        assert same_arrays(getattr(got, axis), getattr(want, axis)), axis
    assert same_arrays(got.vectors, want.vectors)


def built_datasets():
    """One dataset of each kind the module builds, with options."""
    rng = np.random.default_rng(3)
    t = np.linspace(0.0, 2.0, 41)
    x, y, z = smooth_grid(23, 17)
    px, py = rng.random(30), rng.random(30)
    vx, vy = np.meshgrid(np.arange(5.0), np.arange(4.0))
    return [
        plotdata.curve(np.column_stack([t, np.exp(-t)]), name="decay", linetype=2,
                       xlabel="t (s)", toplabel="cooling"),
        plotdata.curve([np.column_stack([t, np.sin(t), t * t]),
                        np.column_stack([t[:7], np.cos(t[:7]), -t[:7]])],
                       name="two in 3D", curve_options=[{"linelabel": "first"}, {"linecolor": 3}]),
        plotdata.grid(z, x, y, levels=inside_levels(z, 7), name="surface", interp=1,
                      xlabel="x (m)"),
        plotdata.grid(z * 100.0, x, y, levels=5, name="by count"),
        plotdata.points(px, py, np.hypot(px - 0.5, py - 0.5), name="scattered",
                        levels=[0.1, 0.2, 0.3]),
        plotdata.vectors(vx.ravel(), vy.ravel(), np.sin(vx).ravel(), np.cos(vy).ravel(),
                         name="field", vscale=0.5),
    ]


# (module writes binary, module writes exact text, converter flags). The
# contour levels are text in either form: without exact they keep "%g"'s six
# digits, so every form here is exact.
FORMS = [
    pytest.param(True, True, ["-b", "--exact"], id="binary"),
    pytest.param(False, True, ["--exact"], id="exact-text"),
    pytest.param(True, True, ["--exact"], id="binary-then-exact-text"),
    pytest.param(False, True, ["-b", "--exact"], id="exact-text-then-binary"),
]


@pytest.mark.parametrize("binary, exact, flags", FORMS)
def test_built_datasets_survive_the_converter(tmp_path, qox2qox, binary, exact, flags):
    made = built_datasets()
    src = tmp_path / "made.qox"
    plotdata.write(src, made, binary=binary, exact=exact)
    back = plotdata.read(qox2qox(src, *flags))
    assert len(back) == len(made)
    for got, want in zip(back, made):
        assert_same_dataset(got, want)


def test_short_text_numbers_survive_the_default_form(tmp_path, qox2qox):
    # "%g" keeps six digits: numbers that need no more come back exact
    xy = np.array([[0.0, 1.5], [0.25, -3.0], [1e-3, 125000.0]])
    src = tmp_path / "short.qox"
    plotdata.write(src, plotdata.curve(xy, name="short"))
    (back,) = plotdata.read(qox2qox(src))
    assert back.curves[0][:, :2].tolist() == xy.tolist()


@pytest.mark.parametrize("example", sorted(p.name for p in EXAMPLES.glob("*.qox")))
def test_examples_read_as_their_conversion(tmp_path, qox2qox, example):
    direct = plotdata.read(EXAMPLES / example)
    converted = plotdata.read(qox2qox(EXAMPLES / example, "-b"))
    assert len(direct) == len(converted) > 0
    for got, want in zip(converted, direct):
        assert_same_dataset(got, want)


def test_rewriting_a_read_file_gives_the_converters_bytes(tmp_path, qox2qox):
    """The module's write of what it read is what qox2qox writes, but for the
    run date in the header."""
    def body(path):
        return [line for line in path.read_bytes().split(b"\n") if b"Run Date" not in line]

    for example in sorted(EXAMPLES.glob("*.qox")):
        ours = tmp_path / (example.name + ".module.qox")
        plotdata.write(ours, plotdata.read(example), binary=True)
        assert body(ours) == body(qox2qox(example, "-b")), example.name


# Label texts that an option line could mistake for its own syntax: each
# must come back as the one label it is, with no option added beside it.
# A line break cannot stand in a label: the label is cut before it, with a
# warning, and what follows it is not read as options or blocks.
@pytest.mark.parametrize("text, back", [
    ('a "b" c', 'a "b" c'),
    ("it's", "it's"),
    ('x" %nsteps=7 "', 'x" %nsteps=7 "'),
    ("a # b", "a # b"),
    ("back\\slash\\", "back\\slash\\"),
    ("  spaced  out ", "  spaced  out "),
    ("a\nnsteps=3", "a"),
    ("a\n$ END\n$ DATA=CURVE2D\n0 0\n1 1", "a"),
])
@pytest.mark.parametrize("binary", [False, True])
def test_label_text_stays_one_option(tmp_path, qox2qox, text, back, binary):
    _, _, z = smooth_grid(6, 5)
    g = plotdata.grid(z, levels=[0.1], name="g", toplabel=text, xlabel=text)
    c = plotdata.curve(np.array([[0.0, 1.0], [1.0, 2.0]]), name="c", zlabel=text,
                       curve_options=[{"linelabel": text}])
    src = tmp_path / "labels.qox"
    if "\n" in text:
        with pytest.warns(plotdata.PlotdataWarning, match="cut to its first 1 characters"):
            plotdata.write(src, [g, c], binary=binary)
    else:
        plotdata.write(src, [g, c], binary=binary)
    got_g, got_c = plotdata.read(qox2qox(src))
    assert sorted(got_g.options) == ["contours", "toplabel", "xlabel"]
    assert got_g.options["toplabel"] == back and got_g.options["xlabel"] == back
    assert got_g.levels.tolist() == [0.1]
    assert sorted(got_c.options) == ["zlabel"] and got_c.options["zlabel"] == back
    assert len(got_c.curves) == 1 and got_c.curve_options[0]["linelabel"] == back
