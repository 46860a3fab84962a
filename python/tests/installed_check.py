"""Run by python.installed: the plotdata found must be the installed one
(the folder given as the first argument), and it must work."""
import os
import sys

import numpy as np

import plotdata

site = os.path.realpath(sys.argv[1])
where = os.path.realpath(plotdata.__file__)
if not where.startswith(site + os.sep):
    sys.exit("plotdata imported from %s, not from %s" % (where, site))

z = np.add.outer(np.arange(4.0), np.arange(5.0))
levels = plotdata.contour(z, levels=[3.5])
if [lev for lev, _ in levels] != [3.5] or not levels[0][1]:
    sys.exit("contour of the installed module: %r" % (levels,))
path = os.path.join(os.getcwd(), "installed.qox")
plotdata.write(path, [plotdata.curve(np.array([[0.0, 1.0], [2.0, 3.0]]), name="c")])
back = plotdata.read(path)
if len(back) != 1 or back[0].curves[0].tolist() != [[0.0, 1.0, 0.0], [2.0, 3.0, 0.0]]:
    sys.exit("round trip of the installed module: %r" % (back,))
print("plotdata imported from", where)
