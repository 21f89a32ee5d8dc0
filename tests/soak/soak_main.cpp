// tralvex_soak: the main window over the simulated instrument through random episodes of use
// with faults at random moments (see soak.h), for a bounded time.
//
//   tralvex_soak [--seconds N] [--seed S]
//
// Prints the cycles, the faults by kind and the memory after warm-up and at the end; exits
// non-zero on any broken expectation or when the heap grew beyond its tolerance.

#include "process_memory.h"
#include "soak.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

using tralvex::soak::heapCounterName;
using tralvex::soak::heapInUseBytes;
using tralvex::soak::residentKiB;

struct Options {
    double seconds = 20.0;
    std::uint64_t seed = 0;
    bool seedGiven = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
            options.seedGiven = true;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--seed S]\n", argv[0]);
            return false;
        }
    }
    return options.seconds > 0;
}

struct Memory {
    std::size_t residentKiB = 0;
    std::size_t heapBytes = 0;
};

Memory measure() {
    return {residentKiB(), heapInUseBytes()};
}

// The heap is measured with every page emptied and Qt's pixmap cache cleared (Soak::quiesce).
// It may still grow by caches Qt fills lazily (glyphs, style, fonts: the fixed part and the
// share) and by what Qt 6.4 keeps for every change of a widget's palette, which a run button's
// colour change is (about 0.3 KiB each, measured on a lone tool button; it stays after the pixmap
// cache is cleared; an episode changes colours two to four times). A leak of the application's
// frames, records or threads costs kilobytes per cycle and passes the allowance in a long run.
constexpr double kHeapToleranceBytes = 16.0 * 1024 * 1024;
constexpr double kHeapToleranceShare = 0.10;
constexpr double kHeapAllowancePerEpisode = 1536.0;
// A line of figures this often, so a long run shows how memory moves (taken as it is, pages not emptied).
constexpr double kProgressSeconds = 60.0;

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    if (!options.seedGiven)
        options.seed = std::random_device{}();

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    std::printf("soak: seed %llu, %.0f s\n", static_cast<unsigned long long>(options.seed), options.seconds);
    std::fflush(stdout);

    bool ok = true;
    Memory warm, end;
    std::uint64_t warmEpisodes = 0;
    tralvex::soak::SoakFigures figures;
    std::vector<std::string> failures;
    {
        tralvex::testing::TestWindow window;
        window.start();
        tralvex::soak::Soak soak(window, options.seed);

        const double warmUpSeconds = std::clamp(options.seconds / 5.0, 2.0, 120.0);
        QElapsedTimer clock;
        clock.start();
        bool warmedUp = false;
        double nextProgress = kProgressSeconds;
        while (ok && clock.elapsed() < options.seconds * 1000.0) {
            ok = soak.runEpisode();
            if (clock.elapsed() >= nextProgress * 1000.0) {
                nextProgress += kProgressSeconds;
                const Memory now = measure();
                std::printf("soak: %5.0f s: %llu episodes, %llu capture cycles, VmRSS %zu KiB, heap %zu\n",
                            clock.elapsed() / 1000.0, static_cast<unsigned long long>(soak.figures().episodes),
                            static_cast<unsigned long long>(soak.figures().captureCycles), now.residentKiB,
                            now.heapBytes);
                std::fflush(stdout);
            }
            if (!warmedUp && clock.elapsed() >= warmUpSeconds * 1000.0) {
                soak.quiesce();
                warm = measure();
                warmEpisodes = soak.figures().episodes;
                warmedUp = true;
            }
        }
        soak.quiesce();
        end = measure();
        if (!warmedUp) {
            warm = end;
            warmEpisodes = soak.figures().episodes;
        }
        ok = soak.checkSavedFiles() && ok;
        figures = soak.figures();
        failures = soak.failures();
        window.close();
    }

    std::printf("soak: %llu episodes, %llu capture cycles, %llu recorder points, %llu updates, %llu files saved\n",
                static_cast<unsigned long long>(figures.episodes),
                static_cast<unsigned long long>(figures.captureCycles),
                static_cast<unsigned long long>(figures.recorderPoints),
                static_cast<unsigned long long>(figures.updates), static_cast<unsigned long long>(figures.savedFiles));
    for (const auto& [page, count] : figures.episodesByPage)
        std::printf("soak: episodes on %s: %llu\n", page.c_str(), static_cast<unsigned long long>(count));
    std::uint64_t faults = 0;
    for (const auto& [kind, count] : figures.faultsByKind) {
        std::printf("soak: faults %s: %llu\n", kind.c_str(), static_cast<unsigned long long>(count));
        faults += count;
    }
    std::printf("soak: faults in all: %llu\n", static_cast<unsigned long long>(faults));
    std::printf("soak: VmRSS after warm-up %zu KiB, at the end %zu KiB\n", warm.residentKiB, end.residentKiB);
    std::printf("soak: heap %s after warm-up %zu, at the end %zu\n", heapCounterName(), warm.heapBytes, end.heapBytes);

    const double heapLimit = static_cast<double>(warm.heapBytes) * (1.0 + kHeapToleranceShare) + kHeapToleranceBytes +
                             kHeapAllowancePerEpisode * static_cast<double>(figures.episodes - warmEpisodes);
    std::printf("soak: heap limit %.0f (after warm-up plus %.0f %% plus %.0f MiB plus %.0f bytes for each of %llu "
                "episodes since)\n",
                heapLimit, kHeapToleranceShare * 100.0, kHeapToleranceBytes / (1024.0 * 1024.0),
                kHeapAllowancePerEpisode, static_cast<unsigned long long>(figures.episodes - warmEpisodes));
    if (static_cast<double>(end.heapBytes) > heapLimit) {
        failures.push_back("the heap grew from " + std::to_string(warm.heapBytes) + " to " +
                           std::to_string(end.heapBytes) + " bytes");
        ok = false;
    }
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        failures.push_back("the window fixture reported a failure (see above)");
        ok = false;
    }
    for (const std::string& f : failures)
        std::printf("soak: FAILED %s\n", f.c_str());
    std::printf("soak: %s\n", ok ? "clean" : "broken expectations");
    return ok ? 0 : 1;
}
