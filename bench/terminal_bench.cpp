// The real binary in a pseudo-terminal: time to the title screen, time to answer a key,
// and the peak memory of the program. The pseudo-terminal's round trip is included, so
// the figures are upper bounds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "pty_terminal.h"

namespace {

using Steady = std::chrono::steady_clock;

double millisecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void titleScreen(benchmark::State& state) {
    for (auto _ : state) {
        vk::e2e::PtyTerminal term;
        auto start = Steady::now();
        term.start(VERSEKIT_BINARY, std::filesystem::temp_directory_path().string());
        term.waitForText(25, 30, "Press Any Key to Continue");
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        term.send("x");
        term.waitForText(25, 32, "Press Your Selection");
        term.send("6");
        term.waitExit();
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(titleScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void keyAnswer(benchmark::State& state) {
    vk::e2e::PtyTerminal term;
    term.start(VERSEKIT_BINARY, std::filesystem::temp_directory_path().string());
    term.waitForText(25, 30, "Press Any Key to Continue");
    term.send("x");
    term.waitForText(25, 32, "Press Your Selection");
    for (auto _ : state) {
        auto start = Steady::now();
        term.send("5");
        term.waitForText(7, 30, "VERSE KEEPER INSTRUCTIONS");
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        term.send("q");
        term.waitForText(4, 33, "M A I N   M E N U");
        term.waitForText(7, 30, std::string(25, ' '));  // the whole menu frame has arrived
    }
    term.send("6");
    term.waitExit();
}
BENCHMARK(keyAnswer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
