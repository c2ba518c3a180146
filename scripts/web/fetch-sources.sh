#!/usr/bin/env bash
# Fetches the Debian source packages the web build compiles to WebAssembly,
# at the versions pinned below (or those given after DIR), into DIR. The versions are those of the
# libraries the native build links, so both draw and write the same bytes (and
# the browser's benchmarks run on the same Google Benchmark as the native ones).
# The deb-src list is the project's own, made from the mirrors this machine's
# apt already uses; apt keeps its state for it under DIR/apt.
set -euo pipefail
dir=${1:?usage: fetch-sources.sh DIR [PACKAGE=VERSION ...]}
mkdir -p "$dir/apt/lists/partial"
dir=$(cd "$dir" && pwd)

# Pinned: package=version (the native libraries at the same versions).
sources=(
  freetype=2.12.1+dfsg-5+deb12u4
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u4
  libsndfile=1.2.0-1+deb12u1
  lz4=1.9.4-1
  benchmark=1.7.1-1
)
# Another build (the Windows one) names its own list.
[ $# -gt 1 ] && sources=("${@:2}")

# deb-src lines for the machine's own Debian mirrors (one-line and deb822 forms).
list=$dir/apt/sources.list
{
  [ -f /etc/apt/sources.list ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris != "")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
            printf "deb-src %s%s %s %s\n", (key != "" ? "[signed-by=" key "] " : ""), u[i], s[j], comps
        types = uris = comps = key = ""; nu = ns = 0
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0; nu = split($0, u, /[[:space:]]+/) }
      /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); ns = split($0, s, /[[:space:]]+/) }
      /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
      /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); key = $0 }
      END { flush() }' "$f"
  done
} | grep -E '^deb-src .*debian' | sort -u > "$list.tmp"
mv "$list.tmp" "$list"
if [ ! -s "$list" ]; then
  echo "fetch-sources: this machine's apt has no Debian mirror to take sources from" >&2
  exit 1
fi

apt_opts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$dir/apt/none"
          -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
mkdir -p "$dir/apt/none"
need_update=1
for pin in "${sources[@]}"; do
  name=${pin%%=*}
  version=${pin#*=}
  upstream=${version#*:}
  upstream=${upstream%-*}
  stamp=$dir/$name.stamp
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then continue; fi
  if [ $need_update = 1 ]; then
    apt-get "${apt_opts[@]}" update -q >&2
    need_update=0
  fi
  rm -rf "${dir:?}/$name"
  work=$dir/$name.fetch
  rm -rf "$work"
  mkdir -p "$work"
  # A security update replaces the pinned revision in the archive (or a mirror
  # lacks it): then the other revisions of the same upstream release are tried,
  # newest first, with a note.
  have=$(apt-cache "${apt_opts[@]}" showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  candidates=("$version")
  while read -r v; do
    [ -n "$v" ] && [ "$v" != "$version" ] && candidates+=("$v")
  done < <(grep -F "$upstream-" <<<"$have" | sort -rV || true)
  got=""
  for pick in "${candidates[@]}"; do
    rm -rf "$work" && mkdir -p "$work"
    if (cd "$work" && apt-get "${apt_opts[@]}" source -q "$name=$pick" >&2); then
      got=$pick
      break
    fi
  done
  [ -n "$got" ] || { echo "fetch-sources: no source of $name $upstream could be fetched" >&2; exit 1; }
  [ "$got" = "$version" ] || echo "fetch-sources: $name $version could not be fetched; using $got" >&2
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [ -n "$src" ] || { echo "fetch-sources: apt-get source $pin unpacked nothing" >&2; exit 1; }
  mv "$src" "$dir/$name"
  rm -rf "$work"
  echo "$version" > "$stamp"  # the pin it stands for
done
