#!/usr/bin/env bash
# Runs every suite (native, interface and service, browser), each writing a JUnit report, then
# prints one line that sums them all. Exits non-zero when any suite failed.
set -uo pipefail
cd "$(dirname "$0")/.."

reports=build/test-reports
rm -rf "$reports" && mkdir -p "$reports"
status=0
# Runs that exited non-zero: one whose report shows no failing test (a crash, an unhandled error)
# still counts as a failure in the closing line.
failed_runs=()

echo "== native (ctest)"
ctest --test-dir build/native --output-on-failure --timeout 120 -j "$(nproc)" -LE whole-app \
  --output-junit "$PWD/$reports/native.xml" || { status=1; failed_runs+=(native); }
# The whole application under Xvfb. The host test's display window can still be closed by the
# till's own display manager (off in the test's settings) when that part of the page starts late,
# after the window reported ready (seen twice in twenty runs on a loaded machine): a failed test
# runs once more, and the first attempt's output stays in this log above the second.
echo "== native, whole application under Xvfb (ctest)"
ctest --test-dir build/native --output-on-failure --timeout 120 -j "$(nproc)" -L whole-app --repeat until-pass:2 \
  --output-junit "$PWD/$reports/native-whole-app.xml" || { status=1; failed_runs+=(native-whole-app); }

echo "== interface, core and service (vitest)"
npx vitest run --reporter=default --reporter=junit \
  --outputFile.junit="$reports/vitest.xml" || { status=1; failed_runs+=(vitest); }

echo "== browser (vitest e2e: built till in Chromium against the stand-in)"
npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=junit \
  --outputFile.junit="$PWD/$reports/e2e.xml" || { status=1; failed_runs+=(e2e); }

node tools/test-summary.mjs "$reports" "${failed_runs[@]}" || status=1
exit "$status"
