#!/usr/bin/env bash
# Shows that the test suites depend neither on a quiet machine nor on a free development address:
# `make test` from two clones at once, then `make test` while `make run` is up (under Xvfb, so the
# native till runs too). Prints the wall time of each run and the load seen while it ran; exits
# non-zero when any run failed. Usage: tools/prove-test-isolation.sh [<git revision>] (default HEAD).
set -uo pipefail
cd "$(dirname "$0")/.."
revision=${1:-HEAD}
work=$(mktemp -d -t tarvo-isolation-XXXXXX)
echo "isolation: clones and logs in $work"

for name in a b; do
  git clone -q --no-hardlinks . "$work/$name" && git -C "$work/$name" checkout -q "$revision" || exit 1
done

peak_load_file="$work/peak-load"
echo 0 >"$peak_load_file"
# The highest one-minute load average while the runs go on.
watch_load() {
  while :; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    awk -v now="$load" -v file="$peak_load_file" 'BEGIN { getline peak < file; if (now > peak) print now > file }'
    sleep 5
  done
}
watch_load &
watcher=$!
trap 'kill "$watcher" 2>/dev/null' EXIT

# Runs `make test` in a clone; its log and its summary line, wall time and exit code to files.
run_tests() {
  local name=$1 label=$2 started
  started=$(date +%s)
  (cd "$work/$name" && make test >"$work/$label.log" 2>&1)
  echo $? >"$work/$label.status"
  echo $(($(date +%s) - started)) >"$work/$label.seconds"
}

report() {
  local label=$1
  printf 'isolation: %-22s exit %s in %ss: %s\n' "$label" "$(cat "$work/$label.status")" "$(cat "$work/$label.seconds")" \
    "$(tail -n 1 "$work/$label.log")"
}

echo "isolation: make test in two clones at once"
run_tests a together-a &
first=$!
run_tests b together-b &
second=$!
wait "$first" "$second"
report together-a
report together-b
echo "isolation: peak load so far $(cat "$peak_load_file") on $(nproc) cores"

echo "isolation: make test while make run is up"
till_data=$(mktemp -d -t tarvo-isolation-till-XXXXXX)
# In a process group of its own, so that stopping it stops the stand-in and the window too.
setsid bash -c 'cd "$1" && exec env XDG_DATA_HOME="$2" xvfb-run -a make run' _ "$work/a" "$till_data" >"$work/till.log" 2>&1 &
till=$!
until curl -sf http://127.0.0.1:3333/health >/dev/null; do
  kill -0 "$till" 2>/dev/null || { echo "isolation: make run did not start"; tail -n 20 "$work/till.log"; exit 1; }
  sleep 1
done
run_tests b beside-the-till
till_was_up=no
curl -sf http://127.0.0.1:3333/health >/dev/null && till_was_up=yes
kill -TERM -- "-$till" 2>/dev/null
wait "$till" 2>/dev/null
rm -rf "$till_data"
report beside-the-till
echo "isolation: the till was still up at the end: $till_was_up"
echo "isolation: peak load $(cat "$peak_load_file") on $(nproc) cores"

failed=0
for label in together-a together-b beside-the-till; do
  [[ $(cat "$work/$label.status") == 0 ]] || failed=1
done
[[ $till_was_up == yes ]] || failed=1
if ((failed)); then
  echo "isolation: FAILED (logs in $work)"
else
  echo "isolation: passed"
  # A web process of the stopped till may still be writing its cache for a moment.
  sleep 2
  rm -rf "$work" 2>/dev/null || echo "isolation: $work could not be removed whole"
fi
exit "$failed"
