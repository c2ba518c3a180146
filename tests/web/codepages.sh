#!/usr/bin/env bash
# The web build converts code pages with tables of its own (platform/codepage_tables/
# table_iconv.cpp): its conversions of every code, pair and code point and of
# random texts must be the native build's, line for line.
# Usage: tests/web/codepages.sh [NATIVE_BUILD] [WEB_CMAKE_BUILD]
set -uo pipefail
cd "$(dirname "$0")/../.."
native=$("${1:-build}/codepage_probe")
web=$(node "${2:-build-web/cmake}/codepage_probe.js" 2>&1 | cut -c1-300 | head -n 40)
passed=0
failed=0
while IFS= read -r line; do
  if grep -qxF "$line" <<<"$web"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: the web build's conversion differs: native $line, web $(grep -F "${line% *}" <<<"$web")"
  fi
done <<<"$native"
[ -n "$native" ] || { failed=1; echo "FAILED: the native probe printed nothing"; }
echo "web code pages: $passed passed, $failed failed"
[ $failed = 0 ]
