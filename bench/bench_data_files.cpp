// Saving and opening the largest data files: a day of recording (8.64 M points per channel, both
// channels, 138 MB) and a full two-bus logic diagram (102 400 samples). The window saves and opens
// on its own thread, so each must stay under 200 ms or show progress; run with
// --benchmark_repetitions and read the medians. Also the VCD export of the full logic diagram.
#include "data_file.h"
#include "recorder_record.h"
#include "vcd_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace tralvex;
namespace fs = std::filesystem;

constexpr std::size_t kDayPoints = 8'640'000;

fs::path scratch(const char* name) {
    return fs::temp_directory_path() / (std::string("tralvex_bench_") + std::to_string(::getpid()) + "_" + name);
}

DataFileContent recorderDay() {
    DataFileContent c;
    c.kind = DataFileKind::Recorder;
    c.channelA = c.channelB = true;
    c.tenBit = true;
    c.rangeCodeA = c.rangeCodeB = 20;
    c.tag = 1;
    c.valuesA.resize(kDayPoints);
    c.valuesB.resize(kDayPoints);
    for (std::size_t i = 0; i < kDayPoints; ++i) {
        c.valuesA[i] = std::sin(1e-4 * static_cast<double>(i));
        c.valuesB[i] = 0.5 * std::cos(3e-4 * static_cast<double>(i));
    }
    return c;
}

DataFileContent logicDiagram() {
    DataFileContent c;
    c.kind = DataFileKind::Logic;
    c.lanRegim = kDataFileTwoBusMode;
    c.busA.resize(kDataFileMaxLogicSamples);
    c.busB.resize(kDataFileMaxLogicSamples);
    for (std::size_t i = 0; i < kDataFileMaxLogicSamples; ++i) {
        c.busA[i] = static_cast<std::uint8_t>(i / 3);
        c.busB[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 4));
    }
    return c;
}

void save(benchmark::State& state, const DataFileContent& content, const char* name) {
    const fs::path file = scratch(name);
    for (auto _ : state)
        SaveDataFile(file, content);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
    fs::remove(file);
}

void load(benchmark::State& state, const DataFileContent& content, const char* name) {
    const fs::path file = scratch(name);
    SaveDataFile(file, content);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadDataFile(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
    fs::remove(file);
}

void BM_RecorderDaySave(benchmark::State& state) {
    static const DataFileContent day = recorderDay();
    save(state, day, "day.dat");
}
void BM_RecorderDayLoad(benchmark::State& state) {
    static const DataFileContent day = recorderDay();
    load(state, day, "day.dat");
}
void BM_LogicDiagramSave(benchmark::State& state) {
    save(state, logicDiagram(), "logic.dat");
}
void BM_LogicDiagramLoad(benchmark::State& state) {
    load(state, logicDiagram(), "logic.dat");
}
void BM_LogicDiagramVcdWrite(benchmark::State& state) {
    const DataFileContent d = logicDiagram();
    VcdCapture v;
    v.periodUs = 0.625;
    v.busA = d.busA;
    v.busB = d.busB;
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteVcd(v));
}

} // namespace

// What stays on the window thread when a day is opened: the stored values go into the
// recorder's records (with their zoom summaries); the file itself is read on a worker.
void BM_RecorderDayIntoRecords(benchmark::State& state) {
    const DataFileContent content = recorderDay();
    RecorderRecord a, b;
    for (auto _ : state) {
        a.clear(1.0);
        b.clear(1.0);
        a.append(content.valuesA);
        b.append(content.valuesB);
        benchmark::DoNotOptimize(a.count() + b.count());
    }
}

// What stays on the window thread when a day is saved: the records' values copied out for the
// worker that encodes and writes them.
void BM_RecorderDayOutOfRecords(benchmark::State& state) {
    const DataFileContent content = recorderDay();
    RecorderRecord a, b;
    a.append(content.valuesA);
    b.append(content.valuesB);
    for (auto _ : state) {
        std::vector<double> va(a.count()), vb(b.count());
        for (std::size_t i = 0; i < va.size(); ++i)
            va[i] = a.value(i);
        for (std::size_t i = 0; i < vb.size(); ++i)
            vb[i] = b.value(i);
        benchmark::DoNotOptimize(va.data());
        benchmark::DoNotOptimize(vb.data());
    }
}

BENCHMARK(BM_RecorderDayIntoRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_RecorderDayOutOfRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_RecorderDaySave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_RecorderDayLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_LogicDiagramSave)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LogicDiagramLoad)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LogicDiagramVcdWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_MAIN();
