// The search service's own work for one query, without D-Bus: the query reader on each form, from
// the query's text to the answer's title and description. The zone is loaded and the year's cache
// filled before timing (the first query of a year is measured by first_conversion_bench).

#include "search/QueryReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

namespace {

const CQueryReader& Reader()
{
    static const CQueryReader reader(u"Asia/Shanghai");
    return reader;
}

void Read(benchmark::State& state, std::u16string_view query)
{
    benchmark::DoNotOptimize(Reader().Read(query)); // warm: zone and year loaded
    for (auto _ : state)
        benchmark::DoNotOptimize(Reader().Read(query));
}

BENCHMARK_CAPTURE(Read, seconds, u"1293811200");
BENCHMARK_CAPTURE(Read, milliseconds, u"1293811200123");
BENCHMARK_CAPTURE(Read, local_time, u"2011-01-01 00:00:00");
BENCHMARK_CAPTURE(Read, full_width_date, u"２０１１－０１－０１");
BENCHMARK_CAPTURE(Read, microseconds, u"1293811200123456");
BENCHMARK_CAPTURE(Read, nanoseconds, u"1293811200123456789");
BENCHMARK_CAPTURE(Read, iso_8601_offset, u"2011-01-01T08:00:00+08:00");
BENCHMARK_CAPTURE(Read, iso_8601_fraction_offset, u"2011-01-01 08:00:00.123+0800");
BENCHMARK_CAPTURE(Read, iso_8601_local_t, u"2011-01-01T08:00:00");
BENCHMARK_CAPTURE(Read, slashes, u"2011/1/1 8:00");
BENCHMARK_CAPTURE(Read, dots, u"2011.01.01");
BENCHMARK_CAPTURE(Read, chinese_date_time, u"2011年01月01日 08时00分00秒");
BENCHMARK_CAPTURE(Read, http_date, u"Sat, 01 Jan 2011 00:00:00 GMT");
BENCHMARK_CAPTURE(Read, access_log, u"01/Jan/2011:08:00:00 +0800");
BENCHMARK_CAPTURE(Read, no_answer_word, u"firefox");
BENCHMARK_CAPTURE(Read, no_answer_words, u"firefox web browser");
BENCHMARK_CAPTURE(Read, no_answer_partial_offset, u"2011-01-01T08:00:00+08:0");

// The current time's rows, for an instant the service read from its clock.
void ReadNow(benchmark::State& state)
{
    constexpr std::int64_t kInstant = 1797450700123;
    benchmark::DoNotOptimize(Reader().ReadNow(kInstant));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CQueryReader::AsksForNow(u"now"));
        benchmark::DoNotOptimize(Reader().ReadNow(kInstant));
    }
}
BENCHMARK(ReadNow);
BENCHMARK_CAPTURE(Read, no_answer_short_number, u"2011");

} // namespace

BENCHMARK_MAIN();
