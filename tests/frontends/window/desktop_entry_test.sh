#!/usr/bin/env bash
# The desktop entry the install puts in share/applications passes
# desktop-file-validate and starts the program by the icon it installs.
set -uo pipefail
entry=$1
command -v desktop-file-validate >/dev/null || { echo "SKIP: desktop-file-validate is not installed"; exit 77; }
said=$(desktop-file-validate "$entry" 2>&1) || { echo "FAIL: $said" >&2; exit 1; }
[ -z "$said" ] || { echo "FAIL: desktop-file-validate warns: $said" >&2; exit 1; }
grep -qx 'Exec=hgcdemo' "$entry" && grep -qx 'Icon=hgcdemo' "$entry" || { echo "FAIL: not the program or its icon" >&2; exit 1; }
echo PASS
