// Archive compression and expansion beside zlib at level 6 on the same files in the same run:
// an evaluation folder of table files, a text file and random bytes, a few MB each. Both sides
// read the source files and write the compressed file; expansion reads the compressed file and
// discards the bytes. The counters give each side's compressed size.
#include "support/archive/archive.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/sampledata.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using vorlap::test::randomBytes;
using vorlap::test::sampleText;

// Blank-pads or cuts the string to exactly `width` characters, because `resize` also truncates:
// padded("3.2", 7) gives "3.2" followed by four blanks.
std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

// Zero-fills on the left up to `width` but never cuts a longer number: number(7, 3) gives "007",
// while number(12345, 3) stays "12345".
std::string number(unsigned v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// A table file: a 32-byte header, field descriptors, fixed-length records whose text columns
// are enciphered and blank-padded, and a memo file of 512-byte blocks.
void writeTable(const fs::path& folder, const std::string& name, unsigned records, unsigned seed) {
    // A fixed seed per table makes every run write the same bytes, so both compressors see
    // identical input.
    std::mt19937 gen(seed);
    std::string dbf(32, '\0');
    dbf[0] = 0x83;
    // Eight 32-byte field descriptors, named CAMPO0 to CAMPO7, each with the type letter at offset
    // 11 taken from the string by position.
    for (int f = 0; f < 8; ++f) {
        std::string d(32, '\0');
        const std::string field = "CAMPO" + std::to_string(f);
        d.replace(0, field.size(), field);
        d[11] = "CCNDCMLC"[f];
        dbf += d;
    }
    // The carriage return closes the descriptor list, so records follow the header and eight
    // descriptors directly.
    dbf += '\r';
    // The memo file starts with one block of zeros, so the first record's memo begins at block 1.
    std::string dbt(512, '\0');
    // Apart from the enciphered text, each record takes 42 bytes: flag 1, 5, 3, 7, date 8, number
    // 7, logical 1 and memo block 10.
    for (unsigned r = 0; r < records; ++r) {
        // About one record in twenty gets the '*' flag in its first byte.
        dbf += gen() % 20 == 0 ? '*' : ' ';
        dbf += number(12345 + gen() % 5, 5);
        dbf += number(r % 999 + 1, 3);
        dbf += padded(std::to_string(1 + gen() % 7) + "." + std::to_string(1 + gen() % 5), 7);
        dbf += "2026" + number(1 + gen() % 12, 2) + number(1 + gen() % 28, 2);
        // Text of 20 to 139 characters is blank-padded to 160 before it is enciphered.
        dbf += vorlap::CCRIPTO(padded(sampleText(20 + gen() % 120, gen()), 160));
        dbf += number(gen() % 1001, 5) + ".0";
        dbf += gen() % 2 ? 'T' : 'F';
        // The ten-digit block number where this record's memo will start, read from the memo
        // file's size before the memo is appended.
        dbf += number(static_cast<unsigned>(dbt.size() / 512), 10);
        std::string memo = vorlap::CCRIPTO(sampleText(100 + gen() % 900, gen())) + "\x1A\x1A";
        // Rounds the memo up to whole 512-byte blocks: a 700-byte memo becomes 1024 bytes, or two
        // blocks.
        memo.resize((memo.size() + 511) / 512 * 512, '\0');
        dbt += memo;
    }
    // A 0x1A byte after the last record ends the table file.
    dbf += '\x1A';
    // Each temporary stream flushes and closes at the end of its statement, so both files are
    // complete before the next table is written.
    std::ofstream(folder / (name + ".DBF"), std::ios::binary) << dbf;
    std::ofstream(folder / (name + ".DBT"), std::ios::binary) << dbt;
}

struct DataSet {
    fs::path folder;
    std::vector<fs::path> files;
    // The sum of the file sizes, used for the "in" counter and for bytes processed.
    std::size_t bytes = 0;
};

// One folder a process, so that two runs at once never write each other's archives; it goes
// when the program ends.
struct PastaDoBench {
    fs::path caminho;
    PastaDoBench()
        : caminho(fs::temp_directory_path() /
                  ("vorlap-bench-archive-" + std::to_string(::getpid()))) {
        // Anything left in a folder from an earlier process with the same id is cleared first.
        fs::remove_all(caminho);
        fs::create_directories(caminho);
    }
    ~PastaDoBench() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(caminho, ec);
    }
};

fs::path benchFolder() {
    // A function-local static, made on the first call and destroyed at program exit, so every data
    // set and archive lives under one folder.
    static const PastaDoBench pasta;
    return pasta.caminho;
}

// Kind 0 writes eight tables (sixteen files), kind 1 writes one text file of 4 << 20 = 4,194,304
// bytes, and any other kind writes as many random bytes.
DataSet makeDataSet(int kind) {
    DataSet d;
    d.folder = benchFolder() / ("set" + std::to_string(kind));
    fs::create_directories(d.folder);
    if (kind == 0) {
        const char* tables[] = {"COMIND",  "COMEQP", "COMDEP",  "PONEX",
                                "PONITEM", "VERIF",  "CONCLUS", "EXAM"};
        unsigned records[] = {2500, 1500, 1200, 900, 600, 400, 300, 50};
        for (int i = 0; i < 8; ++i)
            writeTable(d.folder, tables[i], records[i], 100u + static_cast<unsigned>(i));
    } else if (kind == 1) {
        std::ofstream(d.folder / "relatorio.txt", std::ios::binary) << sampleText(4 << 20, 1);
    } else {
        std::ofstream(d.folder / "aleatorio.bin", std::ios::binary) << randomBytes(4 << 20, 2);
    }
    // The folder is listed after writing, so `files` and `bytes` cover exactly what is on disk;
    // the listing order is unspecified.
    for (const auto& e : fs::directory_iterator(d.folder)) {
        d.files.push_back(e.path());
        d.bytes += static_cast<std::size_t>(fs::file_size(e.path()));
    }
    return d;
}

const DataSet& dataSet(int kind) {
    // All three sets are built on the first call, whichever kind is asked for; `kind` must be 0, 1
    // or 2.
    static const DataSet sets[] = {makeDataSet(0), makeDataSet(1), makeDataSet(2)};
    return sets[kind];
}

const char* const kSetNames[] = {"tables", "text", "random"};

// --- ours --------------------------------------------------------------------------------
std::string archivePath(int kind) {
    // The archive sits beside the set folders, not in them.
    return vorlap::fromPath(benchFolder() / ("set" + std::to_string(kind) + ".cip"));
}

bool writeArchive(int kind) {
    const DataSet& d = dataSet(kind);
    const std::string archive = archivePath(kind);
    // Returns false when creation fails or at the first file whose add does not return kCipOk; the
    // rest are then not added.
    if (!vorlap::CIP32_CRIACIP(archive)) return false;
    for (const auto& f : d.files)
        if (vorlap::CIP32_ADICIONA(archive, vorlap::fromPath(f)) != vorlap::kCipOk) return false;
    return true;
}

void BM_CipCompress(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const DataSet& d = dataSet(kind);
    for (auto _ : state) {
        if (!writeArchive(kind)) state.SkipWithError("archive failed");
    }
    state.SetLabel(kSetNames[kind]);
    // Throughput is counted on source bytes for both sides, so the figures compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
    state.counters["in"] = static_cast<double>(d.bytes);
    // Read after the loop, so this is the size of the last archive written.
    state.counters["out"] = static_cast<double>(fs::file_size(archivePath(kind)));
}

void BM_CipExpand(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const DataSet& d = dataSet(kind);
    // The archive is written once, before timing; only extraction is measured.
    writeArchive(kind);
    for (auto _ : state) {
        if (vorlap::CIP32_EXTRAI(archivePath(kind), "", "*", false) != vorlap::kCipOk)
            state.SkipWithError("test failed");
    }
    state.SetLabel(kSetNames[kind]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
}

// --- zlib at level 6 ---------------------------------------------------------------------
fs::path zlibPath(int kind) {
    // The zlib output also sits beside the set folders.
    return benchFolder() / ("set" + std::to_string(kind) + ".zz");
}

// Each file as one deflate stream after its compressed length.
bool zlibCompress(int kind) {
    const DataSet& d = dataSet(kind);
    std::FILE* out = std::fopen(zlibPath(kind).string().c_str(), "wb");
    if (!out) return false;
    std::vector<unsigned char> in(1 << 16), buf(1 << 16);
    bool ok = true;
    for (const auto& f : d.files) {
        std::FILE* src = std::fopen(f.string().c_str(), "rb");
        z_stream z{};
        deflateInit(&z, 6);
        // The spot is remembered so the zero placeholder written next can be replaced by the real
        // length once the stream is done.
        const long lengthAt = std::ftell(out);
        std::uint32_t length = 0;
        std::fwrite(&length, 4, 1, out);
        int flush = Z_NO_FLUSH;
        do {
            z.avail_in = static_cast<uInt>(std::fread(in.data(), 1, in.size(), src));
            z.next_in = in.data();
            // A short read sets end-of-file and selects Z_FINISH; a 4 MiB file takes 64 full
            // reads, then a 65th read of 0 bytes that finishes the stream.
            flush = std::feof(src) ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.avail_out = static_cast<uInt>(buf.size());
                z.next_out = buf.data();
                deflate(&z, flush);
                const std::size_t have = buf.size() - z.avail_out;
                std::fwrite(buf.data(), 1, have, out);
                length += static_cast<std::uint32_t>(have);
            } while (z.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&z);
        std::fclose(src);
        const long end = std::ftell(out);
        // Goes back to fill in the length, then returns to the end so the next file's record
        // follows.
        std::fseek(out, lengthAt, SEEK_SET);
        std::fwrite(&length, 4, 1, out);
        std::fseek(out, end, SEEK_SET);
    }
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

bool zlibExpand(int kind) {
    std::FILE* in = std::fopen(zlibPath(kind).string().c_str(), "rb");
    if (!in) return false;
    std::vector<unsigned char> chunk(1 << 16), out(1 << 16);
    std::uint32_t length = 0;
    bool ok = true;
    // Each record is a 4-byte length in host byte order and then that many compressed bytes; the
    // loop stops when no whole length word is left.
    while (std::fread(&length, 4, 1, in) == 1) {
        z_stream z{};
        inflateInit(&z);
        int r = Z_OK;
        while (length > 0 && r != Z_STREAM_END) {
            // Reads no more than the stream's remaining length, so it never consumes the next
            // file's length word.
            const std::size_t want = length < chunk.size() ? length : chunk.size();
            z.avail_in = static_cast<uInt>(std::fread(chunk.data(), 1, want, in));
            z.next_in = chunk.data();
            length -= z.avail_in;
            do {
                z.avail_out = static_cast<uInt>(out.size());
                z.next_out = out.data();
                r = inflate(&z, Z_NO_FLUSH);
                benchmark::DoNotOptimize(out.data());
            } while (z.avail_out == 0 && r == Z_OK);
        }
        // A file counts as good only when its stream reached Z_STREAM_END.
        ok = ok && r == Z_STREAM_END;
        inflateEnd(&z);
    }
    std::fclose(in);
    return ok;
}

void BM_ZlibCompress(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const DataSet& d = dataSet(kind);
    for (auto _ : state) {
        if (!zlibCompress(kind)) state.SkipWithError("zlib failed");
    }
    state.SetLabel(kSetNames[kind]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
    state.counters["in"] = static_cast<double>(d.bytes);
    state.counters["out"] = static_cast<double>(fs::file_size(zlibPath(kind)));
}

void BM_ZlibExpand(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const DataSet& d = dataSet(kind);
    // The file is compressed once before timing.
    zlibCompress(kind);
    for (auto _ : state) {
        if (!zlibExpand(kind)) state.SkipWithError("zlib failed");
    }
    state.SetLabel(kSetNames[kind]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
}

// Each benchmark runs for sets 0, 1 and 2, which index kSetNames and dataSet, and reports times in
// milliseconds.
BENCHMARK(BM_CipCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CipExpand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibExpand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
