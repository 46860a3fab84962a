#!/usr/bin/env bash
# The Python module against contourpy and numpy.fromfile (bench/python_contour.py):
# builds the module in Release and runs the comparison in one process.
#
#   bench/python.sh [SCRATCH_DIR]
#
# Needs Debian's python3 with numpy and contourpy (python3-contourpy) and
# pybind11-dev. Environment: BUILD_DIR (default build-bench), ROUNDS
# (default 5), THREADS (default 4), PYTHON (default /usr/bin/python3).
# The scratch folder holds a 160 MB curve file while the script runs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init pythonbench "${1:-}"
python=${PYTHON:-/usr/bin/python3}

bench_build plotdata_core
PYTHONPATH="$build/python/site" "$python" "$root/bench/python_contour.py" \
    "${ROUNDS:-5}" "$scratch" "${THREADS:-4}"
