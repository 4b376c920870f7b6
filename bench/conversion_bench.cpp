// The time value and the exchange's integer reading, each beside the C library doing the same job:
//   CTimeValue from local fields      vs  mktime with tm_isdst = -1
//   CTimeValue::FormatTime            vs  localtime_r + strftime
//   ParseInt32                        vs  sscanf("%d")
// The zone is loaded once per process, so run the program once per zone (bench/conversion.sh
// does: TZ=CST-8, Asia/Shanghai, America/New_York). Repetitions of all benchmarks are interleaved
// at random, so each ratio compares figures taken side by side; the ratios of the medians are
// printed after the table.
//
//   conversion_bench --loop <from-fields|format|parse|mktime|localtime> <count>
// does only <count> conversions of one kind, for counting system calls (bench/conversion.sh runs
// it under strace -c with two counts).

#include "base/IntegerParse.h"
#include "time/TimeValue.h"

#include "bench/ConversionSamples.h"
#include "bench/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// What people type into the boxes, in both encodings.
constexpr std::array<std::string_view, 8> kTexts {
    "2011", "1", "0", "  42", "1293811200", "-5", "2147483647", "12abc"};

const std::vector<std::u16string>& Texts16()
{
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> out;
        for (std::string_view t : kTexts)
            out.emplace_back(t.begin(), t.end());
        return out;
    }();
    return texts;
}

// Days from 1970-01-01 (H. Hinnant's days_from_civil): the arithmetic a fixed-offset zone needs.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

void BM_TimeValueFromFields(benchmark::State& state)
{
    const auto& fields = SampleFields();
    std::size_t i = 0;
    for (auto _ : state) {
        const Fields& f = fields[i++ % fields.size()];
        const CTimeValue value(f.year, f.month, f.day, f.hour, f.minute, f.second, -1);
        benchmark::DoNotOptimize(value.GetSeconds());
    }
}
BENCHMARK(BM_TimeValueFromFields);

void BM_MktimeFromFields(benchmark::State& state)
{
    const auto& fields = SampleFields();
    std::size_t i = 0;
    for (auto _ : state) {
        std::tm tm = ToTm(fields[i++ % fields.size()]);
        benchmark::DoNotOptimize(std::mktime(&tm));
    }
}
BENCHMARK(BM_MktimeFromFields);

// The floor: a fixed offset of +08:00 and no zone lookup at all.
void BM_FixedOffsetArithmetic(benchmark::State& state)
{
    const auto& fields = SampleFields();
    std::size_t i = 0;
    for (auto _ : state) {
        const Fields& f = fields[i++ % fields.size()];
        // Not const: Google Benchmark 1.8 deprecates the const reference, which lets the compiler
        // keep the value without computing it.
        std::int64_t seconds = DaysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600
            + f.minute * 60 + f.second - 28800;
        benchmark::DoNotOptimize(seconds);
    }
}
BENCHMARK(BM_FixedOffsetArithmetic);

void BM_TimeValueFormat(benchmark::State& state)
{
    const auto& instants = SampleInstants();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::u16string text = CTimeValue(instants[i++ % instants.size()]).FormatTime(TIME_TEXT_FORMAT);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_TimeValueFormat);

void BM_LocaltimeStrftime(benchmark::State& state)
{
    const auto& instants = SampleInstants();
    std::size_t i = 0;
    char buffer[128];
    for (auto _ : state) {
        const std::time_t t = static_cast<std::time_t>(instants[i++ % instants.size()]);
        std::tm tm {};
        localtime_r(&t, &tm);
        benchmark::DoNotOptimize(std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LocaltimeStrftime);

void BM_ParseInt32(benchmark::State& state)
{
    const auto& texts = Texts16();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseInt32(texts[i++ % texts.size()]));
}
BENCHMARK(BM_ParseInt32);

void BM_Sscanf(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        int value = 0;
        benchmark::DoNotOptimize(std::sscanf(kTexts[i++ % kTexts.size()].data(), "%d", &value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_Sscanf);

struct Ratio {
    const char* subject;
    const char* baseline;
    double goal; // at most this many times the baseline
};

constexpr Ratio kRatios[] = {
    {"BM_TimeValueFromFields", "BM_MktimeFromFields", 0.5},
    {"BM_TimeValueFormat", "BM_LocaltimeStrftime", 1.0},
    {"BM_ParseInt32", "BM_Sscanf", 1.0},
};

// The console table, then each subject's median beside its baseline's.
class RatioReporter final : public MedianReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* zone = std::getenv("TZ");
        std::printf("\nRatios of the medians of CPU time, TZ=%s\n", zone ? zone : "(unset)");
        for (const Ratio& r : kRatios) {
            const double subject = Median(r.subject);
            const double baseline = Median(r.baseline);
            if (subject <= 0 || baseline <= 0)
                continue;
            const double ratio = subject / baseline;
            std::printf("  %-24s / %-22s %8.2f ns / %8.2f ns = %5.2fx  (goal <= %.2fx: %s)\n", r.subject,
                r.baseline, subject, baseline, ratio, r.goal, ratio <= r.goal ? "met" : "MISSED");
        }
        std::fflush(stdout);
    }
};

// --loop: a fixed number of conversions of one kind and nothing else.
int Loop(const char* kind, long count)
{
    const auto& fields = SampleFields();
    const auto& instants = SampleInstants();
    const auto& texts = Texts16();
    std::int64_t sink = 0;
    char buffer[128];
    for (long i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i) % 256;
        const Fields& f = fields[k];
        if (std::strcmp(kind, "from-fields") == 0) {
            sink += CTimeValue(f.year, f.month, f.day, f.hour, f.minute, f.second, -1).GetSeconds();
        } else if (std::strcmp(kind, "format") == 0) {
            sink += static_cast<std::int64_t>(CTimeValue(instants[k]).FormatTime(TIME_TEXT_FORMAT).size());
        } else if (std::strcmp(kind, "parse") == 0) {
            sink += ParseInt32(texts[k % texts.size()]).value_or(0);
        } else if (std::strcmp(kind, "mktime") == 0) {
            std::tm tm = ToTm(f);
            sink += std::mktime(&tm);
        } else if (std::strcmp(kind, "localtime") == 0) {
            const std::time_t t = static_cast<std::time_t>(instants[k]);
            std::tm tm {};
            localtime_r(&t, &tm);
            sink += static_cast<std::int64_t>(std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm));
        } else {
            std::fprintf(stderr, "unknown kind %s\n", kind);
            return 2;
        }
    }
    return sink == 42 ? 1 : 0; // keeps the work observable
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--loop") == 0)
        return Loop(argv[2], std::atol(argv[3]));

    BenchmarkCommandLine commandLine;
    if (!commandLine.Initialize(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
