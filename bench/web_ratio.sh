#!/bin/sh
# The recomposition and text benchmarks natively and in Chromium, one after
# the other in one run, and each benchmark's web time against its native time.
#   bench/web_ratio.sh [--check] [BUILD_DIR] [WEB_BUILD_DIR] [Google Benchmark's options]
# BUILD_DIR (default build) holds the native bench/bench_NAME programs,
# WEB_BUILD_DIR (default build-web) the web build's bench-web; the options go to
# both (--benchmark_filter=BM_Compose, say). Each benchmark runs five times
# on each side and its fastest run is taken (--benchmark_repetitions=N changes
# the count): other work on the machine only ever slows a run, and it slows
# the browser's several processes more than the native program.
#
# "speed" is native time / web time. Each side runs the kernels it draws with:
# natively the fastest set the processor runs (AVX2 where it has it), in the
# browser the WebAssembly set. The rows of one fixed kernel set of
# bench_compose_rows (/0 the per-pixel rule, /1 the baseline, /2 AVX2) are
# shown apart, for reference; the targets are on the others: every benchmark
# at least 0.6 and their geometric mean at least 0.8. The table always prints;
# with --check the exit code is 1 when a target is missed (a loaded machine
# slows one side more than the other, so CI does not run this).
set -eu
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
build=${1:-build}
web=${2:-build-web}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
repeat="--benchmark_repetitions=5"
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
python3 - "$work" "$check" <<'PY'
import json, math, os, re, sys
work, check = sys.argv[1], sys.argv[2] == "1"
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
least, least_mean = 0.6, 0.8
# bench_compose_rows' first argument picks the kernel set; 3 is the chosen one.
fixed_set = re.compile(r"^BM_(KeyedCopy|MaskedBlend)/[012](/|$)")

def times(path):
    out = {}
    text = open(path).read()
    # A filter that matches nothing in a program leaves no report.
    for b in (json.loads(text)["benchmarks"] if text.strip() else []):
        if b.get("run_type", "iteration") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        label = name + (" " + b["label"] if b.get("label") else "")
        t = None if b.get("error_occurred") else b["real_time"] * scale[b["time_unit"]]
        if name in out and out[name][0] is not None and (t is None or out[name][0] < t):
            continue  # the fastest run of the repetitions
        out[name] = (t, label)
    return out

rows, reference = [], []
for name in ("compose", "compose_rows", "text"):
    native = times(os.path.join(work, "native_%s.json" % name))
    web = times(os.path.join(work, "web_%s.json" % name))
    for key, (nt, label) in native.items():
        wt, wlabel = web.get(key, (None, label))
        if wlabel != label and wlabel != key:  # another kernel set in the browser
            label += " (web: %s)" % wlabel[len(key) + 1:]
        (reference if fixed_set.match(key) else rows).append((label, nt, wt))

def us(t):
    return "-" if t is None else ("%.3f" % t if t < 10 else "%.1f" % t)

def table(title, entries, speeds):
    print(title)
    print("%-50s %12s %12s %7s" % ("benchmark", "native us", "web us", "speed"))
    for label, nt, wt in entries:
        if nt is None or wt is None:
            print("%-50s %12s %12s %7s" % (label, us(nt), us(wt), "skipped"))
            continue
        speed = nt / wt
        if speeds is not None:
            speeds.append((label, speed))
        print("%-50s %12s %12s %6.2fx%s" % (label, us(nt), us(wt), speed,
              "  < %.1f" % least if speeds is not None and speed < least else ""))

speeds = []
table("Each build's own kernels (the targets):", rows, speeds)
print()
table("Fixed kernel sets, for reference:", reference, None)
print()
if not speeds:
    print("no benchmark ran on both sides")
    sys.exit(1 if check else 0)
mean = math.exp(sum(math.log(s) for _, s in speeds) / len(speeds))
slow = [label for label, s in speeds if s < least]
print("geometric mean of the speed: %.2fx native over %d benchmarks" % (mean, len(speeds)))
met = not slow and mean >= least_mean
print("targets (every benchmark >= %.1fx, geometric mean >= %.1fx): %s" %
      (least, least_mean, "met" if met else "NOT met" + (" (below: %s)" % ", ".join(slow) if slow else "")))
sys.exit(0 if met or not check else 1)
PY
