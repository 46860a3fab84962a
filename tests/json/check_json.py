"""Parses what qoxinfo --json and qoxexport -f geojson write with the json
module, checks the documented shape, and checks the numbers against the
CSV export of the same files (the two must agree exactly)."""
import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

if len(sys.argv) != 3:
    print("usage: check_json.py PROGRAM_DIR SOURCE_DIR")
    sys.exit(2)
programs, source = sys.argv[1], sys.argv[2]
cases = os.path.join(source, "tests", "golden", "cases")

FILES = [
    os.path.join(cases, "exact_round_trip", "input", "digits.qox"),
    os.path.join(cases, "contour_roundtrip", "input", "grid.qox"),
    os.path.join(cases, "bad_nan_values", "input", "values.qox"),
    os.path.join(cases, "qoxinfo_text", "input", "warned.qox"),
    os.path.join(cases, "qoxexport_csv", "input", "named.qox"),
]
FILES = [f for f in FILES if os.path.exists(f)]
# a curve of a single point, which no LineString can hold
scratch = tempfile.mkdtemp(prefix="check_json.")
single = os.path.join(scratch, "single.qox")
with open(single, "w") as f:
    f.write('$ DATA=CURVE2D NAME="lone"\n0.5 0.25\n\n1 2\n3 4\n')
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def no_constants(name):
    # NaN and Infinity are no JSON: the parser must never meet them
    raise ValueError("non-JSON constant " + name)


def run(args):
    r = subprocess.run([os.path.join(programs, args[0])] + args[1:],
                       capture_output=True, check=False)
    return r.returncode, r.stdout.decode("utf-8")


status, text = run(["qoxinfo", "--json"] + FILES + ["no/such/file.qox"])
check(status == 1, "qoxinfo status with a missing file is %d" % status)
doc = json.loads(text, parse_constant=no_constants)
check(list(doc) == ["files"], "top level keys %s" % list(doc))
check(len(doc["files"]) == len(FILES) + 1, "one entry per file")
for entry, name in zip(doc["files"], FILES + ["no/such/file.qox"]):
    check(entry["file"] == name, "file name %r" % entry["file"])
    check(isinstance(entry["read"], bool), "read is a boolean")
    check(entry["read"] == (name != "no/such/file.qox"), "read of %s" % name)
    check(all(isinstance(w, str) for w in entry["warnings"]), "warnings are strings")
    for ds in entry["datasets"]:
        for key in ("type", "name", "label", "counts", "grid", "bounds", "levels", "options"):
            check(key in ds, "%s: dataset key %s" % (name, key))
        check(isinstance(ds["type"], str) and isinstance(ds["name"], str), "type and name")
        check(ds["label"] is None or isinstance(ds["label"], str), "label")
        for v in ds["bounds"].values():
            check(v is None or (isinstance(v, (int, float)) and math.isfinite(v)),
                  "bounds are finite numbers or null")
        check(all(isinstance(n, int) for n in ds["counts"].values()), "counts are integers")
        check(all(isinstance(v, str) for v in ds["options"].values()), "options are strings")
missing = doc["files"][-1]
check(missing["datasets"] == [] and missing["warnings"], "the missing file is reported")
warned = [e for e in doc["files"] if e["file"].endswith("warned.qox")]
if warned:
    check(any("Invalid option" in w for w in warned[0]["warnings"]), "warned.qox warnings")
    check(warned[0]["datasets"][0]["label"] == 'odd "quoted" \\ label', "label unescaped")

status, text = run(["qoxexport", "-f", "geojson"] + FILES + [single])
check(status == 0, "qoxexport status %d" % status)
geo = json.loads(text, parse_constant=no_constants)
check(geo["type"] == "FeatureCollection", "a FeatureCollection")
status, text = run(["qoxexport", "-f", "csv"] + FILES + [single])
rows = list(csv.DictReader(io.StringIO(text)))
check(rows and list(rows[0]) == ["dataset", "curve", "level", "point", "x", "y", "z"],
      "csv header")

# a traced contour point lies on its level: a level given to the wrong
# curve shows here
for row in rows:
    if row["level"] != "":
        check(float(row["z"]) == float(row["level"]), "point of %s %s off its level %s"
              % (row["dataset"], row["curve"], row["level"]))

# every feature is the run of csv rows of one curve, number for number
by_curve = {}
for row in rows:
    by_curve.setdefault((row["dataset"], int(row["curve"])), []).append(row)
for f in geo["features"]:
    p = f["properties"]
    check(set(p) == {"dataset", "curve", "level", "label"}, "feature properties %s" % set(p))
    points = by_curve.get((p["dataset"], p["curve"]), [])
    # a LineString holds two positions at least; one point is a Point
    kind = "Point" if len(points) == 1 else "LineString"
    check(f["type"] == "Feature" and f["geometry"]["type"] == kind,
          "feature kind %s for %d points" % (f["geometry"]["type"], len(points)))
    coords = f["geometry"]["coordinates"]
    if f["geometry"]["type"] == "Point":
        coords = [coords]
    check(len(points) == len(coords), "points of %s curve %s" % (p["dataset"], p["curve"]))
    for row, pos in zip(points, coords):
        for axis, value in zip("xyz", pos):
            want = float(row[axis])
            if math.isfinite(want):
                check(value == want, "%s %s: %r against %r" % (p["dataset"], axis, value, want))
            else:
                check(value is None, "a non-finite coordinate is null")
        if p["level"] is not None:
            check(float(row["level"]) == p["level"], "level of %s" % p["dataset"])
        else:
            check(row["level"] == "", "no level in the csv either")
check(any(f["properties"]["level"] is not None for f in geo["features"]),
      "contour curves carry their level")

check(any(f["geometry"]["type"] == "Point" and f["properties"]["dataset"] == "lone"
          for f in geo["features"]), "the curve of one point is a Point")
shutil.rmtree(scratch)

for f in failures:
    print("FAILED:", f)
print("%d checks failed" % len(failures) if failures else "all checks passed")
sys.exit(1 if failures else 0)
