// Reading speed of the file manager: archive entries (stored and compressed),
// a cached loose file and a stream read in blocks, each beside a plain read of
// the same bytes from disk. Rates are printed as bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "PackWriter.h"
#include "core/FileManager.h"
#include "core/PackFile.h"

namespace {

// 16 MiB, or 16,777,216 bytes: the size of each test file and the byte count credited to each
// iteration.
constexpr std::size_t kSize = 16 << 20;

// Owns a temporary folder with the test bytes as loose files and as archive entries, plus the
// manager that reads them.
struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<FileManager> files;

    Fixture() {
        // The random suffix keeps simultaneous runs out of each other's folder, while the fixed
        // seed below gives each run the same bytes.
        dir = std::filesystem::temp_directory_path() / ("mireva-bench-files-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(dir / "loose");
        std::mt19937 gen(1);
        pack::Bytes noise(kSize);
        for (auto& b : noise) b = static_cast<unsigned char>(gen());
        pack::Bytes text(kSize);
        // Repeats a 14-character phrase with about one character in four raised by one ('s'
        // becomes 't'), so the text is compressible without being a pure repetition. The index i %
        // 14 stops short of the literal's terminating zero.
        for (std::size_t i = 0; i < kSize; ++i)
            text[i] = static_cast<unsigned char>("scenario line "[i % 14] + (gen() % 4 == 0));
        write(dir / "stored.bin", noise);
        write(dir / "text.bin", text);
        write(dir / "loose" / "big.bin", noise);

        pack::PackWriter writer;
        writer.add("stored.bin", noise, pack::Compression::Store);
        writer.add("text.bin", text, pack::Compression::Always);
        writer.write(dir / "bench.pck");

        files = std::make_unique<FileManager>(64, kDefaultArchiveKey, kArchiveKeyLength);
        files->setBaseDir(dir.string());
        files->addCategory("pack", "bench.pck", true, false, false);
        files->addCategory("loose", "loose", false, false, true);
    }
    ~Fixture() {
        // The manager goes before the folder it reads from, and the error code keeps a failed
        // removal from throwing out of the destructor.
        files.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void write(const std::filesystem::path& p, const pack::Bytes& b) {
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before a later step opens the file.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

Fixture& fixture() {
    // Built on the first call and then shared. The benchmarks fetch it before their timed loops,
    // so creating the files is not measured.
    static Fixture f;
    return f;
}

void readWhole(benchmark::State& state, const char* category, const char* name) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // A fresh pointer each pass puts releasing the buffer inside the timing, whereas
        // BM_PlainDiskRead reuses one buffer.
        std::unique_ptr<char[]> buffer;
        std::size_t size = 0;
        if (!f.files->getBinary(category, name, buffer, size)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.get());
    }
    // Counts unpacked bytes, so the compressed entry's rate compares directly with the others.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

void BM_StoredEntry(benchmark::State& state) { readWhole(state, "pack", "stored.bin"); }
void BM_CompressedEntry(benchmark::State& state) { readWhole(state, "pack", "text.bin"); }
void BM_CachedLooseFile(benchmark::State& state) { readWhole(state, "loose", "big.bin"); }

void BM_StreamInBlocks(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char> block(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t size = 0;
        auto handle = f.files->openHandle("pack", "stored.bin", size);
        // The handle is opened anew each pass and read until it returns zero: at least 4096 reads
        // with 4096-byte blocks, or 256 with 65536-byte ones.
        while (handle->read(block.data(), block.size()) != 0) {}
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

// For comparison: the same bytes read whole from disk with plain stdio.
void BM_PlainDiskRead(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string path = (f.dir / "stored.bin").string();
    std::vector<char> buffer(kSize);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(buffer.data(), 1, kSize, file);
        std::fclose(file);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

BENCHMARK(BM_PlainDiskRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedLooseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamInBlocks)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
