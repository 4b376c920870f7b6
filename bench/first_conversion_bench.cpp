// The first conversion in a year: local fields to a value and the value to its text, where the
// time value's cache holds nothing of that part of the year yet, so that the conversion fills it
// from localtime_r probes. Beside it, the cost of one localtime_r call in the same years and the
// number of calls the conversion makes (counted by a localtime_r of this program that forwards to
// the C library's). Goal: under 2 ms in any year.
//
// A near year (going back from 2026) and a far one (going back from 2999: a zone file's years past
// its table, where the C library parses the zone's rule string on every call). Each iteration
// converts a date 25 days before the last one, so that it meets a part of the cache not yet filled
// (the cache fills 2^21 s, about 24 days, at a time). The zone is loaded before the benchmarks run.
// Run once per zone (bench/conversion.sh does: America/New_York, Europe/Berlin, a rule string).
//
// Later conversions, with the cache filled: conversion_bench.

#include "time/TimeValue.h"

#include "bench/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

using LocaltimeR = std::tm* (*)(const std::time_t*, std::tm*);

LocaltimeR RealLocaltime()
{
    static const auto real = reinterpret_cast<LocaltimeR>(dlsym(RTLD_NEXT, "localtime_r"));
    return real;
}

std::atomic<long> g_localtimeCalls {0};

} // namespace

// Every call of the time value reaches the C library through this one.
extern "C" std::tm* localtime_r(const std::time_t* t, std::tm* out) noexcept
{
    g_localtimeCalls.fetch_add(1, std::memory_order_relaxed);
    return RealLocaltime()(t, out);
}

namespace {

constexpr std::int64_t kStepDays = 25;

std::int64_t ThreadCpuNanoseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::map<std::string, double> g_maxMicroseconds; // the slowest single first conversion

// Dates going back from December 20 of `year`, 25 days apart, one per iteration over all
// repetitions; the time of day varies so that both sides of a day are met.
void FirstConversion(benchmark::State& state, int year, const char* name)
{
    static std::map<int, std::int64_t> cursor; // days back from the start, per year
    std::int64_t& daysBack = cursor[year];
    const std::time_t start = [year] {
        std::tm tm {};
        tm.tm_year = year - 1900;
        tm.tm_mon = 11;
        tm.tm_mday = 20;
        tm.tm_hour = 12;
        return timegm(&tm);
    }();
    const long callsBefore = g_localtimeCalls.load();
    double& slowest = g_maxMicroseconds[name];
    for (auto _ : state) {
        const std::time_t day = start - daysBack * 86400 + (daysBack % 24) * 3600;
        daysBack += kStepDays;
        std::tm f {};
        gmtime_r(&day, &f);
        const std::int64_t begin = ThreadCpuNanoseconds();
        const CTimeValue value(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec, -1);
        const std::u16string text = value.FormatTime(TIME_TEXT_FORMAT);
        slowest = std::max(slowest, static_cast<double>(ThreadCpuNanoseconds() - begin) / 1000.0);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["calls"] = benchmark::Counter(
        static_cast<double>(g_localtimeCalls.load() - callsBefore), benchmark::Counter::kAvgIterations);
}

// One localtime_r call of the C library (not counted), at instants an hour apart through the year.
void LocaltimeCall(benchmark::State& state, int year)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    const std::time_t first = timegm(&tm);
    const LocaltimeR real = RealLocaltime();
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::time_t t = first + (i++ % 8760) * 3600;
        std::tm out {};
        benchmark::DoNotOptimize(real(&t, &out));
    }
}

constexpr int kNearYear = 2026;
constexpr int kFarYear = 2999;

void BM_FirstConversionNear(benchmark::State& state)
{
    FirstConversion(state, kNearYear, "BM_FirstConversionNear");
}
void BM_FirstConversionFar(benchmark::State& state)
{
    FirstConversion(state, kFarYear, "BM_FirstConversionFar");
}
void BM_LocaltimeNear(benchmark::State& state)
{
    LocaltimeCall(state, kNearYear);
}
void BM_LocaltimeFar(benchmark::State& state)
{
    LocaltimeCall(state, kFarYear);
}
// 8 fresh dates per repetition: 56 over the 7 repetitions, about four years back from each start.
BENCHMARK(BM_FirstConversionNear)->Iterations(8);
BENCHMARK(BM_FirstConversionFar)->Iterations(8);
BENCHMARK(BM_LocaltimeNear);
BENCHMARK(BM_LocaltimeFar);

class FirstConversionReporter final : public MedianReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        MedianReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto calls = run.counters.find("calls");
            if (calls == run.counters.end() || StoppedEarly(run))
                continue;
            if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_calls[run.run_name.function_name] = calls->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* zone = std::getenv("TZ");
        std::printf("\nFirst conversion in a year, medians of CPU time, TZ=%s\n", zone ? zone : "(unset)");
        const std::pair<const char*, const char*> pairs[]
            = {{"BM_FirstConversionNear", "BM_LocaltimeNear"}, {"BM_FirstConversionFar", "BM_LocaltimeFar"}};
        for (const auto& [subject, baseline] : pairs) {
            const double conversion = Median(subject) / 1000.0; // µs
            const double call = Median(baseline); // ns
            const double calls = m_calls[subject];
            if (conversion <= 0 || call <= 0 || calls <= 0)
                continue;
            const double calls_cost = calls * call / 1000.0;
            const double slowest = g_maxMicroseconds[subject];
            std::printf(
                "  %-22s %8.1f µs (slowest %8.1f µs; goal < 2000 µs: %s) = %5.2fx %6.0f calls x %6.1f ns "
                "(%8.1f µs)\n",
                subject, conversion, slowest, slowest < 2000 ? "met" : "MISSED", conversion / calls_cost,
                calls, call, calls_cost);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_calls;
};

} // namespace

int main(int argc, char** argv)
{
    // The zone loads at the first conversion: done here, in a year no benchmark meets.
    benchmark::DoNotOptimize(CTimeValue(0).FormatTime(TIME_TEXT_FORMAT).size());

    BenchmarkCommandLine commandLine;
    if (!commandLine.Initialize(argc, argv))
        return 1;
    FirstConversionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
