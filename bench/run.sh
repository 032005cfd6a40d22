#!/usr/bin/env bash
# Runs the benchmarks of a build folder and prints the ratios the README's table reports.
set -euo pipefail
build=${1:?build folder}
out=$(dirname "$0")/.out
mkdir -p "$out"

# run <benchmark>: nine repetitions, medians kept in .out/<benchmark>.json. The repetitions of a
# figure and of its floor are interleaved at random, so that both see the same load.
run() {
  "$build/bench/$1" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out/$1.json" --benchmark_out_format=json >/dev/null
}
run asset_bench
run printer_bench
run terminal_keys_bench

node - "$out" <<'JS'
const fs = require('node:fs');
const dir = process.argv[2];
const report = (file) => JSON.parse(fs.readFileSync(`${dir}/${file}.json`, 'utf8'));
const median = (file, name) =>
  report(file).benchmarks.find((b) => b.run_name === name && b.aggregate_name === 'median');
const us = (b) => `${(b.real_time / 1000).toFixed(1)} µs`;

const answer = median('asset_bench', 'AssetAnswer');
const bare = median('asset_bench', 'BareBrotli');
const lookup = median('asset_bench', 'Lookup');
console.log(`asset answer ${answer.real_time.toFixed(1)} ${answer.time_unit}, bare Brotli ${bare.real_time.toFixed(1)} ${bare.time_unit}`);
console.log(`throughput ratio (answer / bare): ${(bare.real_time / answer.real_time).toFixed(3)}`);
console.log(`lookups per second: ${(1e9 / lookup.real_time).toExponential(2)}`);

const print = median('printer_bench', 'PrintRaw/real_time');
const send = median('printer_bench', 'BareSend/real_time');
console.log(`print_raw 4 KiB ${us(print)}, bare connect-write-close ${us(send)}, ratio ${(print.real_time / send.real_time).toFixed(2)}`);

const sign = median('terminal_keys_bench', 'SignEntryHash/real_time');
const bareSign = median('terminal_keys_bench', 'BareSign/real_time');
console.log(`sign_entry_hash ${(1e9 / sign.real_time).toFixed(0)}/s, bare libsodium sign ${(1e9 / bareSign.real_time).toFixed(0)}/s`);
JS
npx tsx "$(dirname "$0")/pricing/price-sale.ts"
npx tsx "$(dirname "$0")/pricing/price-rules.ts"
npx tsx --expose-gc "$(dirname "$0")/search/local-search.ts"
npx tsx "$(dirname "$0")/sales/sale-submission.ts"

# The interface's first load, from the dist/ that `make bench` has just built.
npx tsx "$(dirname "$0")/first-load.ts"

# Scan-to-line latency of a 100-line ticket in Chromium against its own stand-in and till build.
npx tsx "$(dirname "$0")/till/scan-to-line.ts"

# A cart change on a 100-line ticket to the line painted on the display page beside the till, in Chromium.
npx tsx "$(dirname "$0")/display/cart-to-display.ts"

# The PDF preview drawing a 10-page A4 document in Chromium, against pdf.js drawing it straight.
npx tsx "$(dirname "$0")/documents/pdf-preview.ts"

# The list table over 10,000 rows in Chromium, against a bare TanStack Virtual list of the same rows.
npx tsx "$(dirname "$0")/list-view/table.ts"
npx tsx "$(dirname "$0")/journal/filter.ts"

"$build/bench/lan_bench"

python3 "$(dirname "$0")/host_start.py" "$build" "$(dirname "$0")/native/ready_probe.js"
