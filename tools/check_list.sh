# The list of checks that tools/windows-check.sh and tools/release-check.sh
# keep, sourced with check_name set: each check says a line as it passes, fails
# or is skipped, and finish_checks says them all again at the end and exits
# nonzero when one failed.
failures=0
checked=""
pass() { checked="$checked
  ok:   $1"; echo "$check_name: ok: $1"; }
fail() { checked="$checked
  FAIL: $1"; echo "$check_name: FAIL: $1"; failures=$((failures + 1)); }
skip() { checked="$checked
  skip: $1"; echo "$check_name: skip: $1"; }
finish_checks() {
  echo "$check_name: checked:$checked"
  if [ "$failures" -ne 0 ]; then
    echo "$check_name: $failures check(s) failed"
    exit 1
  fi
  echo "$check_name: all checks passed"
}
