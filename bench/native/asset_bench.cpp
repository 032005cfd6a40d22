// Serving an embedded file (lookup, Brotli decompression, answer) against bare Brotli
// decompression of the same bytes: the table's own cost should be lost in the noise.

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <string>

#include "context/context.h"
#include "context/embedded.h"

namespace {

// The context is built once, on the first call. Both asset benchmarks reach it through
// largest_script() before their timed loops, so generating it isn't part of any measurement.
const tarvo::host::Context& context() {
    static const tarvo::host::Context instance = std::move(tarvo::context::generate()).value();
    return instance;
}

// Scans the table once and keeps the script with the largest decompressed size; on a tie the first
// in slot order stays. It relies on at least one embedded file having a script hash.
const tarvo::host::AssetRecord& largest_script() {
    static const tarvo::host::AssetRecord* largest = [] {
        const tarvo::host::AssetRecord* best = nullptr;
        const auto& table = context().assets.table();
        for (const std::string_view path : table.paths()) {
            const auto* record = table.find(path);
            if (!record->script_hash.empty() && (best == nullptr || record->size > best->size)) {
                best = record;
            }
        }
        return best;
    }();
    return *largest;
}

void AssetAnswer(benchmark::State& state) {
    const std::string path(largest_script().path);
    for (auto _ : state) {
        auto answer = context().assets.answer(path);
        benchmark::DoNotOptimize(answer);
    }
    state.SetLabel(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largest_script().size));
}

void BareBrotli(benchmark::State& state) {
    const auto& record = largest_script();
    const unsigned char* compressed = tarvo::context::embedded_assets().blob + record.offset;
    for (auto _ : state) {
        // Allocated inside the loop because AssetTable::read also makes a new string for each
        // answer, so both sides pay for it.
        std::string out(record.size, '\0');
        // The decoder takes the capacity in size and overwrites it with the decoded length, so it
        // is set afresh each time.
        std::size_t size = out.size();
        BrotliDecoderDecompress(record.compressed_size, compressed, &size,
                                reinterpret_cast<uint8_t*>(out.data()));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record.size));
}

void Lookup(benchmark::State& state) {
    const auto& table = context().assets.table();
    const auto paths = table.paths();
    std::size_t i = 0;
    for (auto _ : state) {
        // The modulo cycles through all embedded paths, so each lookup is a hit.
        benchmark::DoNotOptimize(table.find(paths[i++ % paths.size()]));
    }
}

BENCHMARK(AssetAnswer);
BENCHMARK(BareBrotli);
BENCHMARK(Lookup);

}  // namespace

BENCHMARK_MAIN();
