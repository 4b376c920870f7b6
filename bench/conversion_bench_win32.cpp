// The time value on Windows beside the C runtime doing the same job, as the program converts:
//   CTimeValue from local fields      vs  _mktime64 with tm_isdst = -1
//   CTimeValue::FormatTime            vs  _localtime64_s + wcsftime, and _localtime64_s alone
// in the Windows zone (TZ unset on the Windows side: tests/wine/launch.cpp takes it out, and Wine
// picks the zone from the host's TZ); and, for what FormatTime's figure holds, a text of its length
// made and freed alone. The repetitions of the kinds are interleaved, each a pass over the same 256
// date-times or instants as the Linux benchmark's, timed with QueryPerformanceCounter (wall time);
// the figures are their medians.
//
// Then the first conversion in a year (fields to value to text, as the program's convert command
// does): the time value asks Windows for each year's rule once and fills its cache a part of a
// year (about 24 days) at a time, each part from about 680 questions about the local time of an
// instant. In a year not met before, in a part not met before of a year met before, and one
// question of each kind alone. The years go back from 2026, one a round, the first two rounds
// being warm-up.
//
//   conversion_bench_win32 [--repetitions N] [--years N]      (defaults 31 and 25)

#include "time/TimeValue.h"

#include "bench/ConversionSamples.h"
#include "bench/WindowsHost.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include <time.h>

namespace {

using std::int64_t;

constexpr int kPasses = 4; // over the 256 samples, per timed repetition
constexpr int kConversions = kPasses * 256;
constexpr int kWarmUpRounds = 2;
constexpr int kLastYear = 2026;
constexpr int kMaxYears = 50; // back to 1975
constexpr int kSettleYear = 2990; // met by the conversion that loads the zone settings

volatile int64_t g_sink; // keeps the work observable

// The kinds of conversion, each one timed pass after another; returns something of the results.
int64_t FromFields()
{
    int64_t sum = 0;
    for (const Fields& f : SampleFields())
        sum += CTimeValue(f.year, f.month, f.day, f.hour, f.minute, f.second, -1).GetSeconds();
    return sum;
}

int64_t Mktime64()
{
    int64_t sum = 0;
    for (const Fields& f : SampleFields()) {
        std::tm tm = ToTm(f);
        sum += _mktime64(&tm);
    }
    return sum;
}

int64_t Format()
{
    int64_t sum = 0;
    for (const int64_t t : SampleInstants())
        sum += static_cast<int64_t>(CTimeValue(t).FormatTime(TIME_TEXT_FORMAT).size());
    return sum;
}

int64_t Localtime64()
{
    int64_t sum = 0;
    for (const int64_t t : SampleInstants()) {
        const __time64_t time = t;
        std::tm tm {};
        _localtime64_s(&tm, &time);
        sum += tm.tm_hour;
    }
    return sum;
}

int64_t Localtime64Wcsftime()
{
    int64_t sum = 0;
    wchar_t text[32];
    for (const int64_t t : SampleInstants()) {
        const __time64_t time = t;
        std::tm tm {};
        _localtime64_s(&tm, &time);
        sum += static_cast<int64_t>(std::wcsftime(text, 32, L"%Y-%m-%d %H:%M:%S", &tm));
    }
    return sum;
}

// What FormatTime's result costs alone: a text of its length (19 units), made and freed.
int64_t TextAlone()
{
    int64_t sum = 0;
    for (const int64_t t : SampleInstants()) {
        const std::u16string text(19, static_cast<char16_t>(u'0' + t % 10));
        sum += static_cast<int64_t>(text.size()) + text[18];
    }
    return sum;
}

struct Kind {
    const char* name;
    int64_t (*pass)();
    std::vector<double> nsPerConversion;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Work> double TimedNanoseconds(Work work)
{
    const double begin = windows_host::NowNanoseconds();
    work();
    return windows_host::NowNanoseconds() - begin;
}

// Fields to value to text, as the convert command does.
void Convert(int year, int month, int day)
{
    const CTimeValue value(year, month, day, 12, 0, 0, -1);
    g_sink = static_cast<int64_t>(value.FormatTime(TIME_TEXT_FORMAT).size());
}

int Usage()
{
    std::fputs("usage: conversion_bench_win32 [--repetitions N] [--years N]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int repetitions = 31;
    int years = 25;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage();
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--repetitions") == 0 && value > 0)
            repetitions = value;
        else if (std::strcmp(argv[i], "--years") == 0 && value > 0 && value <= kMaxYears)
            years = value;
        else
            return Usage();
    }
    if (std::getenv("TZ") != nullptr) {
        std::fputs(
            "conversion_bench_win32: needs a process started with TZ unset (tests/wine/launch.cpp), so that "
            "local time is the Windows zone's\n",
            stderr);
        return 1;
    }
    const std::wstring zone = windows_host::ZoneKey();
    std::printf("Windows zone: %ls\n", zone.empty() ? L"(none)" : zone.c_str());

    // The zone settings load at the first conversion: not one of the measured ones.
    Convert(kSettleYear, 6, 1);

    // The first conversions, before any other conversion meets these years.
    std::vector<double> newYear, newPart, ruleQuestion, localTimeQuestion;
    for (int round = 0; round < kWarmUpRounds + years; ++round) {
        const int year = kLastYear - round;
        const double year1 = TimedNanoseconds([year] { Convert(year, 3, 10); });
        const double part1 = TimedNanoseconds([year] { Convert(year, 8, 20); });
        const double rule1 = TimedNanoseconds([year] { windows_host::AskRuleForYear(year); });
        // A question alone is near the timer's step: 100 of them, an hour apart.
        windows_host::PrepareLocalTimes((int64_t {year} - 1970) * 31556952, 100, 3600);
        const double local100 = TimedNanoseconds([] { windows_host::AskPreparedLocalTimes(); });
        if (round < kWarmUpRounds)
            continue;
        newYear.push_back(year1);
        newPart.push_back(part1);
        ruleQuestion.push_back(rule1);
        localTimeQuestion.push_back(local100 / 100);
    }

    std::array<Kind, 6> kinds {{
        {"CTimeValue from fields", &FromFields, {}},
        {"_mktime64", &Mktime64, {}},
        {"CTimeValue::FormatTime", &Format, {}},
        {"_localtime64_s + wcsftime", &Localtime64Wcsftime, {}},
        {"_localtime64_s", &Localtime64, {}},
        {"std::u16string(19) alone", &TextAlone, {}},
    }};
    // One untimed pass of each fills the time value's cache for the samples.
    for (Kind& kind : kinds)
        g_sink = kind.pass();
    // Each repetition starts with another kind, so that none always follows the same one.
    for (int r = 0; r < repetitions; ++r) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            Kind& kind = kinds[(k + static_cast<std::size_t>(r)) % kinds.size()];
            const double ns = TimedNanoseconds([&kind] {
                for (int pass = 0; pass < kPasses; ++pass)
                    g_sink = kind.pass();
            });
            kind.nsPerConversion.push_back(ns / kConversions);
        }
    }

    const double fromFields = Median(kinds[0].nsPerConversion);
    const double mktime = Median(kinds[1].nsPerConversion);
    const double format = Median(kinds[2].nsPerConversion);
    const double localtimeText = Median(kinds[3].nsPerConversion);
    const double localtime = Median(kinds[4].nsPerConversion);
    const double text = Median(kinds[5].nsPerConversion);
    std::printf("Conversions, medians of %d interleaved repetitions of %d each (ns per conversion):\n",
        repetitions, kConversions);
    std::printf("  local date-time to timestamp  %-24s %9.1f ns  %-26s %9.1f ns  ratio %5.2fx\n",
        kinds[0].name, fromFields, kinds[1].name, mktime, fromFields / mktime);
    std::printf("  timestamp to text             %-24s %9.1f ns  %-26s %9.1f ns  ratio %5.2fx\n",
        kinds[2].name, format, kinds[3].name, localtimeText, format / localtimeText);
    std::printf("  %-29s %-24s %9s     %-26s %9.1f ns  ratio %5.2fx\n", "", "", "", kinds[4].name, localtime,
        format / localtime);
    std::printf("  of FormatTime's, its text alone: %-24s %6.1f ns\n", kinds[5].name, text);

    const double cached = fromFields + format;
    std::printf("First conversion in a year (fields to value to text), medians of %d years, %d back to %d:\n",
        years, kLastYear - kWarmUpRounds, kLastYear - kWarmUpRounds - years + 1);
    std::printf(
        "  in a year not met before               %9.1f us  (%.0fx a conversion met before, %.2f us)\n",
        Median(newYear) / 1000, Median(newYear) / cached, cached / 1000);
    std::printf("  in a part not met before of a met year %9.1f us\n", Median(newPart) / 1000);
    std::printf(
        "  one GetTimeZoneInformationForYear      %9.1f us  (once per year)\n", Median(ruleQuestion) / 1000);
    std::printf("  one SystemTimeToTzSpecificLocalTime    %9.0f ns  (about 680 per part of a year)\n",
        Median(localTimeQuestion));
    return 0;
}
