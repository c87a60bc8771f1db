#!/usr/bin/env bash
# Fails on an #include that goes up the layer order (see the README's layout) unless
# scripts/include_exceptions.txt lists it, and on an exception that no longer matches an include.
# Usage: scripts/check_includes.sh [--list]   (--list prints every upward include, listed or not)
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(engine app config economy park facilities minigame net ui tutorial host)
# The start-up's fan-out over every system: the one place that may include every folder.
fan_out=(host/startup/game_controller.h host/startup/game_controller.cpp host/startup/game_components.h
         host/startup/game_components.cpp host/startup/host_api.h host/startup/host_api.cpp)
exceptions=scripts/include_exceptions.txt
list=0
[ "${1:-}" = "--list" ] && list=1

files=()
for d in "${layers[@]}"; do
  while IFS= read -r f; do files+=("$f"); done < <(find "$d" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done

# One pass of awk over every file: the includer's layer against the included header's.
grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" |
awk -v layers="${layers[*]}" -v fan_out="${fan_out[*]}" -v exc="$exceptions" -v list="$list" '
BEGIN {
  n = split(layers, l, " ")
  for (i = 1; i <= n; i++) rank[l[i]] = i
  split(fan_out, f, " ")
  for (i in f) skip[f[i]] = 1
  while ((getline line < exc) > 0) {
    sub(/\r$/, "", line)
    if (line ~ /^[[:space:]]*(#|$)/) continue
    m = split(line, w, /[[:space:]]+/)
    if (m < 3) { printf "%s: an exception needs a path, a header and a reason: %s\n", exc, line; bad++; continue }
    key = w[1] " " w[2]
    allowed[key] = 1
    order[++nexc] = key
  }
  close(exc)
}
{
  # file:line:#include "header"
  p1 = index($0, ":"); path = substr($0, 1, p1 - 1)
  rest = substr($0, p1 + 1); p2 = index(rest, ":"); lineno = substr(rest, 1, p2 - 1)
  q = index(rest, "\""); hdr = substr(rest, q + 1); hdr = substr(hdr, 1, index(hdr, "\"") - 1)
  if (path in skip) next
  from = substr(path, 1, index(path, "/") - 1)
  if (index(hdr, "/") == 0) {
    # Generated protocol headers belong to net/proto; any other bare name is the includer'"'"'s own folder.
    to = (hdr ~ /\.pb\.h$/) ? "net" : from
  } else {
    to = substr(hdr, 1, index(hdr, "/") - 1)
  }
  if (!(to in rank) || rank[to] <= rank[from]) next
  key = path " " hdr
  seen[key] = 1
  if (key in allowed) {
    if (list) printf "listed   %s:%s includes %s (%s above %s)\n", path, lineno, hdr, to, from
    next
  }
  printf "UPWARD   %s:%s includes %s (%s is above %s); mend it or list it in %s\n", path, lineno, hdr, to, from, exc
  bad++
}
END {
  for (i = 1; i <= nexc; i++)
    if (!(order[i] in seen)) {
      printf "STALE    %s: no such upward include any more; remove its line from %s\n", order[i], exc
      bad++
    }
  if (bad) { printf "include check: %d problem(s)\n", bad; exit 1 }
  printf "include check: no unlisted upward include (%d listed exceptions)\n", nexc
}'
