// The search service's own work for one query, without D-Bus: the query reader on each form, from
// the query's text to the answer's title and description. The zone is loaded and the year's cache
// filled before timing (the first query of a year is measured by first_conversion_bench).

#include "search/QueryReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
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
// With a zone's name after the form: read from its zone file, loaded and its year filled before
// timing.
BENCHMARK_CAPTURE(Read, seconds_new_york_chinese, u"1293811200 纽约");
BENCHMARK_CAPTURE(Read, local_time_new_york_english, u"2011-01-01 00:00:00 new york");
BENCHMARK_CAPTURE(Read, iso_8601_offset_tokyo_tz_name, u"2011-01-01T08:00:00+08:00 Asia/Tokyo");
BENCHMARK_CAPTURE(Read, no_answer_name_being_typed, u"1293811200 tok");
BENCHMARK_CAPTURE(Read, no_answer_word_and_zone, u"firefox tokyo");

// The first query with a zone in a service just started: a reader of its own each time, which
// loads the zone's file, reads it and fills the cache's part of that year.
void FirstZoneQuery(benchmark::State& state)
{
    for (auto _ : state) {
        const CQueryReader reader(u"Asia/Shanghai");
        benchmark::DoNotOptimize(reader.Read(u"1293811200 纽约"));
    }
}
BENCHMARK(FirstZoneQuery);

// The current time in a zone named.
void ReadNowInZone(benchmark::State& state)
{
    constexpr std::int64_t kInstant = 1797450700123;
    benchmark::DoNotOptimize(Reader().ReadNow(kInstant, "Asia/Tokyo"));
    for (auto _ : state) {
        const std::optional<CQueryReader::NowQuestion> question = CQueryReader::AsksForNow(u"东京时间");
        benchmark::DoNotOptimize(Reader().ReadNow(kInstant, question->zone));
    }
}
BENCHMARK(ReadNowInZone);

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
