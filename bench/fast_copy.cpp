// The program's block copy against the library's memcpy, below and above the
// size from which it bypasses the cache.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/Application.h"

namespace {

template <void* (*Copy)(void*, const void*, std::size_t)>
void copyBytes(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<char> src(n, 'x'), dst(n);
    for (auto _ : state) {
        Copy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void* libraryCopy(void* d, const void* s, std::size_t n) { return std::memcpy(d, s, n); }

}  // namespace

BENCHMARK(copyBytes<fastCopy>)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(copyBytes<libraryCopy>)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Arg(8 << 20);

BENCHMARK_MAIN();
