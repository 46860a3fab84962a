"""Plot data files (QOX, zentra, morvik) with numpy.

    import plotdata
    datasets = plotdata.read("field.qox")
    for level, xy in datasets[0].contours:
        ...
    g = plotdata.grid(z, x, y, levels=[0.5, 1.0], interp=1, xlabel="x (m)")
    plotdata.write("out.qox", [g], binary=True)
    plotdata.contour(z, x, y, levels=10)      # [(level, [(n, 2) arrays])]
    plotdata.triangulate(x, y)                # (m, 3) indices

The arrays a dataset gives are read-only views of the library's records
(no copy); each keeps what it views alive. The library's warnings arrive as
PlotdataWarning warnings, its failures as plotdata.Error with the library's
message; nothing is printed unless a call is given verbose=True, which prints
the progress lines on sys.stdout.
"""
import numbers
import os
import warnings

import numpy as np

from . import _core

__all__ = ["Dataset", "Error", "Mesh", "PlotdataWarning", "contour", "curve", "grid",
           "points", "read", "triangulate", "vectors", "write"]

Dataset = _core.Dataset
Mesh = _core.Mesh
Error = _core.Error
Error.__doc__ = ("A failure of the library: str() is its message, .messages the "
                 "(severity, text) pairs the call gave up to the failure.")


class PlotdataWarning(UserWarning):
    """A warning of the library (a repaired input, an unknown option, ...)."""


_LAYOUTS = {"rect": 0, "tria2": 1, "tria4": 2, "rect2": 3}
# at most 25 characters each (repr of a double): 750 for a "contours" value
_LEVELS_PER_OPTION = 30


def _warn(messages):
    # stacklevel 4: warnings.warn <- _warn <- _call <- the public function's caller
    for _, text in messages:
        warnings.warn(text.strip(), PlotdataWarning, stacklevel=4)


def _call(function, *args):
    """function(*args) -> (result, messages); warns and returns the result.
    The warnings of a call that fails are given before its Error."""
    try:
        result, messages = function(*args)
    except Error as e:
        _warn([m for m in e.messages if m[0] == "warning"])
        raise
    _warn(messages)
    return result


def _value_text(value):
    """An option value as it stands on an option line."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        return "true" if value else "false"
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    if isinstance(value, (list, tuple, np.ndarray)):
        # the words of a list, as inside the quotes of key="1 2 3" in a file
        return " ".join(_value_text(v) for v in np.asarray(value).ravel().tolist())
    raise TypeError("option value %r: a string, a number, a boolean or a sequence" % (value,))


def _options(opts, levels=None):
    """Keyword arguments as option pairs. levels: a sequence gives the
    explicit contour levels (the file option contours), an int a level count
    (nsteps)."""
    pairs = []
    if levels is not None:
        if isinstance(levels, numbers.Integral) and not isinstance(levels, (bool, np.bool_)):
            pairs.append(("nsteps", str(int(levels))))
        else:
            # an option value is cut at 999 characters: the levels go in
            # pieces, each adding its levels to those before
            levels = np.asarray(levels, dtype=np.float64).ravel()
            for start in range(0, max(len(levels), 1), _LEVELS_PER_OPTION):
                pairs.append(("contours",
                              _value_text(levels[start:start + _LEVELS_PER_OPTION])))
    for keyword, value in opts.items():
        if value is not None:
            pairs.append((keyword, _value_text(value)))
    # the library reads each text up to its first NUL: refuse what it would cut
    for keyword, text in pairs:
        if "\0" in keyword or "\0" in text:
            raise ValueError("option %r: a keyword or value with a NUL character" % (keyword,))
    return pairs


def _doubles(a, what):
    a = np.asarray(a, dtype=np.float64)
    if a.ndim != 1:
        raise ValueError("%s must be a one-dimensional array" % what)
    return a


def _format(fmt):
    return fmt.lower() if isinstance(fmt, str) else fmt


def read(path, format="qox", *, verbose=False):
    """Reads a file ("qox", "zentra" or "morvik"): the list of its datasets.
    Raises Error with the reader's message when it gives no dataset."""
    return _call(_core.read, os.fspath(path), _format(format), bool(verbose))


def write(path, datasets, binary=False, *, exact=False, verbose=False):
    """Writes the datasets (one or a sequence, from any read or builder) as
    one QOX file, the numeric arrays in binary when binary is true; exact
    gives text numbers the shortest digits that read back to the same
    double instead of "%g"'s six."""
    if isinstance(datasets, Dataset):
        datasets = [datasets]
    datasets = list(datasets)
    for d in datasets:
        if not isinstance(d, Dataset):
            raise TypeError("write() takes plotdata datasets, not %r" % (d,))
    return _call(_core.write, os.fspath(path), datasets, bool(binary), bool(exact),
                 bool(verbose))


def _curve_arrays(a, options):
    a = np.asarray(a, dtype=np.float64)
    if a.ndim != 2 or a.shape[1] not in (2, 3):
        raise ValueError("a curve is an (n, 2) or (n, 3) array, not of shape %s" % (a.shape,))
    z = np.ascontiguousarray(a[:, 2]) if a.shape[1] == 3 else None
    return (np.ascontiguousarray(a[:, 0]), np.ascontiguousarray(a[:, 1]), z,
            _options(options or {}))


def curve(xy_or_xyz, *, name="", curve_options=None, verbose=False, **opts):
    """A CURVE2D dataset from an (n, 2) array, CURVE3D from (n, 3). A list of
    such arrays gives one dataset of several curves (CURVE3D when any has
    z), with curve_options a list of one dict of options per curve. The
    other keywords are the block's options (linetype=2, xlabel="t (s)")."""
    if isinstance(xy_or_xyz, (list, tuple)) and xy_or_xyz and \
            all(np.ndim(c) == 2 for c in xy_or_xyz):
        shapes = xy_or_xyz
    elif np.ndim(xy_or_xyz) == 3:
        shapes = list(xy_or_xyz)
    else:
        shapes = [xy_or_xyz]
    if curve_options is None:
        curve_options = [None] * len(shapes)
    if len(curve_options) != len(shapes):
        raise ValueError("curve_options has %d entries for %d curves"
                         % (len(curve_options), len(shapes)))
    curves = [_curve_arrays(c, o) for c, o in zip(shapes, curve_options)]
    return _call(_core.curve, name, curves, _options(opts), bool(verbose))


def _grid_axes(z, x, y):
    z = np.asarray(z, dtype=np.float64)
    if z.ndim != 2:
        raise ValueError("z must be a two-dimensional array of shape (ny, nx)")
    ny, nx = z.shape
    x = np.arange(nx, dtype=np.float64) if x is None else _doubles(x, "x")
    y = np.arange(ny, dtype=np.float64) if y is None else _doubles(y, "y")
    return z, x, y


def grid(z, x=None, y=None, *, levels=None, name="", verbose=False, **opts):
    """A CONTOUR dataset of the values z (shape (ny, nx)) on the coordinates
    x (nx) and y (ny) (default 0, 1, 2, ...), meshed and traced as the
    reader does. levels: a sequence of levels or a level count; the other
    keywords are the block's options (interp=1, xlabel="x (m)")."""
    z, x, y = _grid_axes(z, x, y)
    return _call(_core.grid, name, z, x, y, _options(opts, levels), bool(verbose))


def points(x, y, z, *, levels=None, name="", verbose=False, **opts):
    """A contour dataset of scattered points (x[i], y[i]) with values z[i],
    triangulated and traced as the reader does with a polygon."""
    return _call(_core.points, name, _doubles(x, "x"), _doubles(y, "y"), _doubles(z, "z"),
                 _options(opts, levels), bool(verbose))


def vectors(x, y, vx, vy, z=None, vz=None, *, name="", verbose=False, **opts):
    """A VECTOR dataset: vector i at (x[i], y[i], z[i]) with the components
    (vx[i], vy[i], vz[i]); z and vz default to 0."""
    return _call(_core.vectors, name, _doubles(x, "x"), _doubles(y, "y"),
                 None if z is None else _doubles(z, "z"), _doubles(vx, "vx"),
                 _doubles(vy, "vy"), None if vz is None else _doubles(vz, "vz"),
                 _options(opts), bool(verbose))


def contour(z, x=None, y=None, levels=10, layout=0, *, verbose=False):
    """The contour curves of z (shape (ny, nx), value z[j, i] at x[i], y[j];
    x and y default to 0, 1, 2, ...) traced by the library: a list of
    (level, [(n, 2) arrays]) in ascending level order. levels: a sequence of
    levels, or a count chosen as the file option nsteps chooses them.
    layout: the cells, 0 rectangles, 1 and 2 two or four triangles per cell,
    3 cell plot (or "rect", "tria2", "tria4", "rect2"). A float64 C-ordered z
    is traced in place, without a copy."""
    if isinstance(layout, str):
        if layout not in _LAYOUTS:
            raise ValueError("layout must be one of %s" % ", ".join(_LAYOUTS))
        layout = _LAYOUTS[layout]
    if isinstance(levels, numbers.Integral) and not isinstance(levels, (bool, np.bool_)):
        levels = int(levels)
        # the library takes the count as a C int
        if not -2**31 <= levels < 2**31:
            raise ValueError("levels: a level count of %d does not fit the library's int" % levels)
    else:
        levels = _doubles(levels, "levels")
    x = None if x is None else _doubles(x, "x")
    y = None if y is None else _doubles(y, "y")
    return _call(_core.contour, z, x, y, levels, int(layout), bool(verbose))


def triangulate(x, y, *, verbose=False):
    """The triangles over the points (x[i], y[i]): an (m, 3) array of point
    indices, counter-clockwise, as the library triangulates a polygon."""
    return _call(_core.triangulate, _doubles(x, "x"), _doubles(y, "y"), bool(verbose))
