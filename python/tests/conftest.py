"""Shared fixtures: the qox2qox of the build (PLOTDATA_QOX2QOX, set by ctest)
and small grids."""
import os
import subprocess

import numpy as np
import pytest


@pytest.fixture
def qox2qox(tmp_path):
    """convert(src, *flags) -> path of qox2qox's output for src."""
    program = os.environ.get("PLOTDATA_QOX2QOX")
    if not program:
        pytest.skip("PLOTDATA_QOX2QOX names no qox2qox (ctest sets it)")

    def convert(src, *flags):
        out = tmp_path / (os.path.basename(str(src)) + ".converted.qox")
        done = subprocess.run([program, *flags, "-o", str(out), str(src)],
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return out

    return convert


def smooth_grid(nx, ny):
    """The smooth surface of the contour benchmarks on [0, 10] x [0, 8]."""
    x = np.linspace(0.0, 10.0, nx)
    y = np.linspace(0.0, 8.0, ny)
    z = np.sin(x)[None, :] * np.cos(1.3 * y)[:, None] + 0.3 * np.sin(2.7 * x[None, :] + y[:, None])
    return x, y, z


def noisy_grid(nx, ny, seed=7):
    x = np.linspace(-1.0, 1.0, nx)
    y = np.linspace(0.0, 3.0, ny)
    z = np.random.default_rng(seed).random((ny, nx))
    return x, y, z


def inside_levels(z, count):
    """count levels evenly inside the values' range (none on a value)."""
    lo, hi = float(z.min()), float(z.max())
    return [lo + (hi - lo) * (k + 0.5) / count for k in range(count)]
