#!/bin/sh
# qmlcachegen <arguments>, then the local declarations that open each compiled function sorted:
# qmlcachegen writes them in the order of a hash keyed by pointers, which changes from run to run,
# and the same QML must give the same C++ for the compiler cache to reuse its objects.
#   qmlcachegen-sorted.sh <qmlcachegen> <arguments...>
set -eu
"$@"
out=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then out="$argument"; fi
  previous="$argument"
done
case "$out" in *.cpp) ;; *) exit 0 ;; esac
awk '
function flush(  i, j, line) {
  for (i = 2; i <= n; i++) {
    line = held[i]
    for (j = i - 1; j >= 1 && held[j] > line; j--) held[j + 1] = held[j]
    held[j + 1] = line
  }
  for (i = 1; i <= n; i++) print held[i]
  n = 0
}
opening && /^[A-Za-z_][A-Za-z0-9_:<>, ]*[ *]r[0-9]+_[0-9]+;$/ { held[++n] = $0; next }
{ if (n) flush(); opening = 0; print }
/^Q_UNUSED\(argumentsPtr\)$/ { opening = 1 }
END { if (n) flush() }
' "$out" >"$out.sorted"
mv "$out.sorted" "$out"
