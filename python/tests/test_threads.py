"""Calls from several Python threads at once. The library's records come
from process-wide pools that are not thread-safe, and the module runs the
library without the GIL, so the calls must still reach the library one at a
time, and so must the frees of the files and traced curves they leave."""
import subprocess
import sys
import textwrap

# Run in a child interpreter: a broken pool crashes the process, and the
# crash should show up as this test's failure, not as the whole suite's.
WORKLOAD = textwrap.dedent("""
    import threading
    import numpy as np
    import plotdata

    rng = np.random.default_rng(3)
    x, y = rng.random(3000), rng.random(3000)
    z = np.sin(5 * x) * np.cos(4 * y)
    want_triangles = plotdata.triangulate(x, y).copy()
    first = plotdata.points(x, y, z, levels=[0.0, 0.3])
    want_curves = [c.copy() for c in first.curves]
    del first
    failures = []

    def work(k):
        for _ in range(40):
            if k % 2:
                if not np.array_equal(plotdata.triangulate(x, y), want_triangles):
                    failures.append("triangulate")
                    return
            else:
                d = plotdata.points(x, y, z, levels=[0.0, 0.3])
                curves = d.curves
                if len(curves) != len(want_curves) or not all(
                        np.array_equal(a, b) for a, b in zip(curves, want_curves)):
                    failures.append("points")
                    return
                del d, curves   # the file is freed here, while others build

    threads = [threading.Thread(target=work, args=(k,)) for k in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("failures:", failures)
    raise SystemExit(1 if failures else 0)
""")


def test_builders_and_triangulation_from_several_threads():
    done = subprocess.run([sys.executable, "-c", WORKLOAD], capture_output=True, text=True)
    assert done.returncode == 0, (done.returncode, done.stdout, done.stderr)
    assert done.stdout == "failures: []\n"
