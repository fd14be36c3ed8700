# Sourced by the shell tests: counts their checks and ends them with the outcome. A check must be
# able to fail: give it the command whose status decides, never a status thrown away.

passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}
pass() { passed=$((passed + 1)); }
fail() {  # fail DESCRIPTION
  echo "FAIL: $1"
  failed=$((failed + 1))
}

# skip REASON: what this machine cannot run ends the test as skipped (CTest's SKIP_RETURN_CODE
# 77), with its reason; in CI, where everything must run, it is a failure.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $1"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
