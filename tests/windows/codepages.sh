#!/usr/bin/env bash
# Lists where the Windows build's code pages (the system's own conversion,
# under Wine) differ from the native build's (the C library's iconv): every
# character code and every code point of 932, 936, 949, 950 and 1252, as
# codepage_dump prints them. Usage: tests/windows/codepages.sh [WINDOWS_BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
win=${1:-build-win}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I. tests/windows/codepage_dump.cpp platform/shared/codepage.cpp -o "$work/dump"
"$work/dump" > "$work/native.txt"
scripts/windows/wine-run.sh "$win/codepage_dump.exe" | tr -d '\r' > "$work/windows.txt"
diff "$work/native.txt" "$work/windows.txt" > "$work/diff.txt" || true
echo "code page, kind, differing lines, first examples (code: native -> Windows)"
python3 - "$work/diff.txt" <<'PY'
import collections, sys
native, windows = {}, {}
for line in open(sys.argv[1]):
    if line[:1] in "<>":
        f = line[2:].split()
        (native if line[0] == "<" else windows)[tuple(f[:3])] = " ".join(f[3:])
groups = collections.defaultdict(list)
for key, value in native.items():
    groups[key[:2]].append(f"{key[2]}: {value} -> {windows.get(key, '?')}")
for (codepage, kind), rows in sorted(groups.items()):
    print(codepage, kind, len(rows), "; ".join(rows[:4]))
PY
