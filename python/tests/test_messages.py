"""The library's messages: warnings as PlotdataWarning, failures as
plotdata.Error with the reader's message, progress only with verbose=True,
and nothing written on the process's standard output or error."""
import re
import sys
import warnings

import numpy as np
import pytest

import plotdata


def qox(tmp_path, text, name="in.qox"):
    path = tmp_path / name
    path.write_text(text)
    return path


# (file text, a warning the read must give)
WARNED_READS = [
    ("$ DATA=CONTOUR\n% nx=3 ny=2\n1 2 3 4 5 6\n", "xmin and/or xmax has not been specified."),
    ("$ DATA=CURVE2D\n% bogus=1\n0 0\n1 1\n", 'Invalid option "bogus=1"'),
    ("$ DATA=CONTOUR\n% nx=3 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3 4\n",
     "Too few points! Need 3 x 2 points (Found 4)"),
]


@pytest.mark.parametrize("text, warning", WARNED_READS)
def test_read_warnings_are_python_warnings(tmp_path, capfd, text, warning):
    path = qox(tmp_path, text)
    with pytest.warns(plotdata.PlotdataWarning, match=re.escape(warning)):
        datasets = plotdata.read(path)
    assert len(datasets) == 1
    assert capfd.readouterr() == ("", "")


def test_warning_category_and_origin(tmp_path):
    path = qox(tmp_path, WARNED_READS[1][0])
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        plotdata.read(path)
    assert caught and all(issubclass(w.category, plotdata.PlotdataWarning) for w in caught)
    assert issubclass(plotdata.PlotdataWarning, UserWarning)
    # reported at the caller's line, not inside the package
    assert all(w.filename == __file__ for w in caught)


def test_warnings_can_be_turned_into_errors(tmp_path):
    path = qox(tmp_path, WARNED_READS[1][0])
    with warnings.catch_warnings():
        warnings.simplefilter("error", plotdata.PlotdataWarning)
        with pytest.raises(plotdata.PlotdataWarning, match="Invalid option"):
            plotdata.read(path)


def test_builder_warnings(capfd):
    with pytest.warns(plotdata.PlotdataWarning, match=re.escape('Invalid option "colour=red"')):
        plotdata.curve(np.array([[0.0, 1.0], [1.0, 2.0]]), colour="red")
    assert capfd.readouterr() == ("", "")


# (file text or None for a missing file, the reader's message)
FAILED_READS = [
    (None, "couldn't open file"),
    ("", "***Error! Kelvaro file-read was unsuccessful."),
    ("$ DATA=CONTOUR\n% ny=2\n1 2 3\n", "***Error! Kelvaro file-read was unsuccessful."),
]


@pytest.mark.parametrize("text, message", FAILED_READS)
def test_read_failures_raise_with_the_readers_message(tmp_path, capfd, text, message):
    path = tmp_path / "missing.qox" if text is None else qox(tmp_path, text)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", plotdata.PlotdataWarning)
        with pytest.raises(plotdata.Error, match=re.escape(message)) as failure:
            plotdata.read(path)
    assert isinstance(failure.value, RuntimeError)
    assert any(message in text for _, text in failure.value.messages)
    assert capfd.readouterr() == ("", "")


def test_warnings_of_a_failed_read_come_before_its_error(tmp_path):
    path = qox(tmp_path, "$ DATA=CONTOUR\n% ny=2\n1 2 3\n")
    with pytest.warns(plotdata.PlotdataWarning, match=re.escape('"nx" has not been defined!')):
        with pytest.raises(plotdata.Error):
            plotdata.read(path)


def test_other_failures_raise(tmp_path, capfd):
    with pytest.raises(plotdata.Error):
        plotdata.write(tmp_path / "no such folder" / "out.qox",
                       plotdata.curve(np.zeros((2, 2))))
    with pytest.raises(plotdata.Error):
        plotdata.triangulate([0.0, 1.0, 2.0], [0.0, 1.0, 2.0])   # collinear
    with pytest.raises(ValueError, match="format"):
        plotdata.read(tmp_path / "x.qox", format="csv")
    captured = capfd.readouterr()
    assert captured == ("", "")


def test_progress_only_when_verbose(tmp_path, capfd):
    path = qox(tmp_path, "$ DATA=CURVE2D NAME=c\n0 0\n1 1\n")
    plotdata.read(path)
    assert capfd.readouterr() == ("", "")
    plotdata.read(path, verbose=True)
    out, err = capfd.readouterr()
    assert 'Reading QOX data from file "%s"' % path in out
    assert "Found 1 datasets." in out
    assert err == ""


def test_verbose_goes_to_sys_stdout(tmp_path, capsys):
    path = qox(tmp_path, "$ DATA=CURVE2D NAME=c\n0 0\n1 1\n")
    plotdata.read(path, verbose=True)
    assert "Found 1 datasets." in capsys.readouterr().out


def test_quiet_contour_and_write(tmp_path, capfd):
    z = np.add.outer(np.arange(30.0), np.arange(40.0)) % 7.0
    plotdata.contour(z, levels=10)
    plotdata.write(tmp_path / "g.qox", plotdata.grid(z, levels=[1.5, 2.5]))
    plotdata.read(tmp_path / "g.qox")
    assert capfd.readouterr() == ("", "")


def test_progress_output_that_frees_datasets(tmp_path, monkeypatch):
    """A progress line runs Python code (sys.stdout.write) in the middle of a
    library call; when that code lets go of the last datasets of a file, the
    file is freed there too, or later, but the call goes on and ends."""
    path = qox(tmp_path, "$ DATA=CURVE2D NAME=c\n0 0\n1 1\n")

    class Dropping:
        def __init__(self, victims):
            self.victims = victims
            self.lines = []

        def write(self, text):
            self.victims.clear()   # the last references to the datasets read before
            self.lines.append(text)

        def flush(self):
            pass

    victims = plotdata.read(path) + [plotdata.contour(np.add.outer(np.arange(4.0), np.arange(5.0)),
                                                      levels=[2.5])[0][1][0]]
    out = Dropping(victims)
    del victims
    monkeypatch.setattr(sys, "stdout", out)
    again = plotdata.read(path, verbose=True)
    monkeypatch.undo()
    assert out.victims == [] and any("Found 1 datasets." in line for line in out.lines)
    assert again[0].curves[0].tolist() == [[0.0, 0.0, 0.0], [1.0, 1.0, 0.0]]
    # the library still works after the frees
    assert plotdata.read(path)[0].label == again[0].label
