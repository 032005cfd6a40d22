#!/usr/bin/env bash
# Runs the benchmarks of a build folder and prints the ratios the README's table reports.
set -euo pipefail
build=${1:?build folder}
out=$(dirname "$0")/.out
mkdir -p "$out"
"$build/bench/asset_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out/asset_bench.json" --benchmark_out_format=json >/dev/null
node - "$out/asset_bench.json" <<'JS'
const report = JSON.parse(require('node:fs').readFileSync(process.argv[2], 'utf8'));
const median = (name) => report.benchmarks.find((b) => b.run_name === name && b.aggregate_name === 'median');
const answer = median('AssetAnswer');
const bare = median('BareBrotli');
const lookup = median('Lookup');
console.log(`asset answer ${answer.real_time.toFixed(1)} ${answer.time_unit}, bare Brotli ${bare.real_time.toFixed(1)} ${bare.time_unit}`);
console.log(`throughput ratio (answer / bare): ${(bare.real_time / answer.real_time).toFixed(3)}`);
console.log(`lookups per second: ${(1e9 / lookup.real_time).toExponential(2)}`);
JS
"$build/bench/lan_bench"
