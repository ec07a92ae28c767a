# Shared by the resource checks. A check whose tool is missing is skipped (exit 77), except in
# CI, where tools/install-deps has installed it.
need() {
  command -v "$1" >/dev/null && return 0
  if [ -n "${CI:-}" ]; then
    echo "$1 is missing (package $2)" >&2
    exit 1
  fi
  echo "SKIP: $1 is not installed (package $2)"
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The paths of installed-files.txt; the window's only when WINDOW is 1 (it is built).
installedFiles() {
  local list=$1 window=$2 path tag
  while read -r path tag; do
    case $path in '' | '#'*) continue ;; esac
    [ "$tag" = window ] && [ "$window" != 1 ] && continue
    printf '%s\n' "$path"
  done <"$list"
}
