#!/bin/sh
# The recomposition and text benchmarks natively and in Chromium, one after
# the other in one run, and each benchmark's web time against its native time.
#   bench/web_ratio.sh [BUILD_DIR] [WEB_BUILD_DIR] [Google Benchmark's options]
# BUILD_DIR (default build) holds the native bench/bench_NAME programs,
# WEB_BUILD_DIR (default build-web) the web build's bench-web; the options go to
# both (--benchmark_filter=BM_Compose, say). Each benchmark runs three times
# on each side and its median is taken (--benchmark_repetitions=N changes it),
# as other work on the machine slows single runs. "speed" is native time / web
# time: the target is at least 0.5.
set -eu
build=${1:-build}
web=${2:-build-web}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
repeat="--benchmark_repetitions=3 --benchmark_report_aggregates_only=true"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
for name in compose compose_rows text; do
  echo "bench_$name: native..." >&2
  "$build/bench/bench_$name" --benchmark_format=json $repeat "$@" >"$work/native_$name.json" 2>"$work/native_$name.err" ||
    { cat "$work/native_$name.err" >&2; exit 1; }
  echo "bench_$name: web..." >&2
  "$web/bench-web" "$name" --benchmark_format=json $repeat "$@" >"$work/web_$name.json" 2>"$work/web_$name.err" ||
    { cat "$work/web_$name.err" >&2; exit 1; }
done
python3 - "$work" <<'PY'
import json, math, os, sys
work = sys.argv[1]
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
def times(path):
    out = {}
    text = open(path).read()
    # A filter that matches nothing in a program leaves no report.
    for b in (json.loads(text)["benchmarks"] if text.strip() else []):
        if b.get("run_type", "iteration") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        label = name + (" " + b["label"] if b.get("label") else "")
        out[name] = (None if b.get("error_occurred") else b["real_time"] * scale[b["time_unit"]], label)
    return out
print("%-44s %12s %12s %10s %7s" % ("benchmark", "native us", "web us", "web/native", "speed"))
speeds = []
for name in ("compose", "compose_rows", "text"):
    native = times(os.path.join(work, "native_%s.json" % name))
    web = times(os.path.join(work, "web_%s.json" % name))
    for key, (nt, label) in native.items():
        wt, wlabel = web.get(key, (None, label))
        if nt is None or wt is None:
            print("%-44s %12s %12s %10s %7s" % (label, "-" if nt is None else "%.1f" % nt,
                                                "-" if wt is None else "%.1f" % wt, "", "skipped"))
            continue
        speeds.append(nt / wt)
        if wlabel != label:  # another kernel set in the browser
            label += " (web: %s)" % wlabel[len(key) + 1:]
        print("%-44s %12.1f %12.1f %9.2fx %6.2fx" % (label, nt, wt, wt / nt, nt / wt))
if speeds:
    print("geometric mean of the speed: %.2fx native over %d benchmarks" %
          (math.exp(sum(map(math.log, speeds)) / len(speeds)), len(speeds)))
PY
