// Cold start to the end of the first paint pass of the login window (as the
// process reports it), and the peak memory of the process, beside a bare Qt
// window showing the login form's Chinese text in plain widgets, measured the
// same way. Each run is a fresh process; the time to its exit is shown beside,
// and the ratios of the two at the end. A program that does not report its
// first paint fails the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double toFirstPaint = 0; // seconds from fork to the end of the first paint pass
    double toExit = 0;       // seconds from fork to the process's end
    double peakMiB = 0;
};

// Runs the program to its end. The child reports the end of its first paint
// pass (CLOCK_MONOTONIC, the clock this side reads) on its standard output.
Run run(const char* program, bool appArgument)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (appArgument)
            execl(program, program, "--exit-after-first-paint", static_cast<char*>(nullptr));
        else
            execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const auto nanoseconds = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    Run result;
    result.toExit = double(nanoseconds(end) - nanoseconds(start)) / 1e9;
    result.peakMiB = double(usage.ru_maxrss) / 1024.0;
    const std::size_t mark = output.find("first-paint-ns ");
    if (mark != std::string::npos)
        result.toFirstPaint =
            double(std::stoll(output.substr(mark + 15)) - nanoseconds(start)) / 1e9;
    return result;
}

// What a benchmark measured: the mean time to the first paint and the peak memory.
struct Measured {
    double meanFirstPaint = 0;
    double peakMiB = 0;
};
Measured g_login;
Measured g_bare;
bool g_measuredNothing = false;

void measure(benchmark::State& state, const char* program, bool appArgument, Measured& measured)
{
    double peak = 0;
    double exitTotal = 0;
    double paintTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const Run r = run(program, appArgument);
        if (r.toFirstPaint <= 0) {
            g_measuredNothing = true;
            state.SkipWithError("the program did not report its first paint");
            break;
        }
        state.SetIterationTime(r.toFirstPaint);
        exitTotal += r.toExit;
        paintTotal += r.toFirstPaint;
        ++runs;
        peak = std::max(peak, r.peakMiB);
    }
    if (runs > 0)
        measured = {paintTotal / runs, peak};
    state.counters["peak_rss_MiB"] = peak;
    state.counters["to_exit_ms"] =
        benchmark::Counter(exitTotal * 1000, benchmark::Counter::kAvgIterations);
}

void BM_StartToFirstPaint_Login(benchmark::State& state)
{
    measure(state, ORVANE_APP_EXE, true, g_login);
}
BENCHMARK(BM_StartToFirstPaint_Login)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_StartToFirstPaint_BareWindow(benchmark::State& state)
{
    measure(state, ORVANE_BARE_WINDOW_EXE, false, g_bare);
}
BENCHMARK(BM_StartToFirstPaint_BareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_login.meanFirstPaint > 0 && g_bare.meanFirstPaint > 0)
        std::printf(
            "login / bare window: first paint %.2fx, peak memory %.2fx (target: within 1.1x)\n",
            g_login.meanFirstPaint / g_bare.meanFirstPaint, g_login.peakMiB / g_bare.peakMiB);
    return g_measuredNothing ? 1 : 0;
}
