// Cold start to the end of the first paint of the login window, and the peak
// memory of the process, beside a bare Qt window drawing the same Chinese
// font measured the same way. Each run is a fresh process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program to its end; wall seconds and peak resident set in MiB.
std::pair<double, double> run(const char* program, bool appArgument)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (appArgument)
            execl(program, program, "--exit-after-first-paint", static_cast<char*>(nullptr));
        else
            execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, double(usage.ru_maxrss) / 1024.0};
}

void measure(benchmark::State& state, const char* program, bool appArgument)
{
    double peak = 0;
    for (auto _ : state) {
        const auto [seconds, megabytes] = run(program, appArgument);
        state.SetIterationTime(seconds);
        peak = std::max(peak, megabytes);
    }
    state.counters["peak_rss_MiB"] = peak;
}

void BM_StartToFirstPaint_Login(benchmark::State& state)
{
    measure(state, ORVANE_APP_EXE, true);
}
BENCHMARK(BM_StartToFirstPaint_Login)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_StartToFirstPaint_BareWindow(benchmark::State& state)
{
    measure(state, ORVANE_BARE_WINDOW_EXE, false);
}
BENCHMARK(BM_StartToFirstPaint_BareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

BENCHMARK_MAIN();
