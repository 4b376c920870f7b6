// The time value from any six fields and flag, and the formatting of any count.
//
// In every zone:
//  - construction either gives a value inside the span or fails with E_FAIL or E_INVALIDARG,
//    never anything else; E_FAIL exactly when a field is outside its range;
//  - a value's text, read back as fields with the flag -1, gives the same instant, or a later one
//    with the same text: a local time that occurs twice converts to the later of its instants;
//  - the text of any count is empty outside the span, else what localtime_r and strftime make.
// In the zone CST-8 (8 hours east, no daylight saving; the default) the outcome of a construction
// is also known exactly, from plain calendar arithmetic.
//
// The zone: ZOV_FUZZ_TZ when set (e.g. America/New_York), else CST-8, set before the first
// conversion.

#include "time/TimeValue.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

bool g_fixedZone = false; // CST-8: the exact outcome is checked too
constexpr std::int64_t kFixedOffset = 8 * 3600;

struct Fields {
    int year, month, day, hour, minute, second;
};

[[noreturn]] void Fault(const char* what, const Fields& f, int flag, const std::string& detail)
{
    std::fprintf(stderr, "%s for %d-%d-%d %d:%d:%d flag %d: %s\n", what, f.year, f.month, f.day, f.hour,
        f.minute, f.second, flag, detail.c_str());
    std::abort();
}

bool InRange(const Fields& f)
{
    return f.year >= 1900 && f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.hour >= 0
        && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

std::int64_t DaysSince1970(std::int64_t y, int m, int d)
{
    // Plain counting from 1970, one year at a time: slow, obviously right, never shared with the
    // implementation's closed form. Years here are at most a few thousand past 1970.
    const auto leap = [](std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t days = 0;
    for (std::int64_t year = 1970; year < y; ++year)
        days += leap(year) ? 366 : 365;
    for (std::int64_t year = y; year < 1970; ++year)
        days -= leap(year) ? 366 : 365;
    for (int month = 1; month < m; ++month)
        days += kMonthDays[month - 1] + (month == 2 && leap(y) ? 1 : 0);
    return days + d - 1;
}

// The local text of an instant as the C library makes it, or nullopt outside the span.
std::optional<std::string> ReferenceText(std::int64_t t)
{
    if (t < CTimeValue::kMinSeconds || t > CTimeValue::kMaxSeconds)
        return std::nullopt;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    if (localtime_r(&tt, &tm) == nullptr)
        return std::nullopt;
    // The local time from its fields, not t + tm_gmtoff: where the clock counts leap seconds
    // (right/Europe/Berlin) they differ by those seconds.
    const std::int64_t local = DaysSince1970(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400
        + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    if (local > CTimeValue::kMaxLocalSeconds)
        return std::nullopt;
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buffer);
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::optional<Fields> ReadBack(const std::string& text)
{
    Fields f {};
    char tail = 0;
    if (text.size() != 19
        || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &f.year, &f.month, &f.day, &f.hour,
               &f.minute, &f.second, &tail)
            != 6)
        return std::nullopt;
    return f;
}

// Construction's outcome: the count, or the failure code.
struct Outcome {
    std::optional<std::int64_t> seconds;
    HRESULT code = S_OK;
};

Outcome Construct(const Fields& f, int flag)
{
    try {
        return {CTimeValue(f.year, f.month, f.day, f.hour, f.minute, f.second, flag).GetSeconds(), S_OK};
    } catch (const COleException& e) {
        if (e.GetCode() != E_FAIL && e.GetCode() != E_INVALIDARG)
            Fault("unexpected failure code", f, flag, std::to_string(e.GetCode()));
        return {std::nullopt, e.GetCode()};
    } catch (...) {
        Fault("unexpected exception", f, flag, "not a COleException");
    }
}

// A field near its range most of the time, any 32-bit value now and then.
int Field(FuzzedDataProvider& data, int low, int high)
{
    if (data.ConsumeIntegralInRange<int>(0, 7) == 0)
        return data.ConsumeIntegral<int>();
    return data.ConsumeIntegralInRange<int>(low - 2, high + 2);
}

// The local fields of an instant near an end of the span (where an off-by-one hides) or anywhere
// in it (in a zone with daylight saving, about one in 8760 lands in a repeated hour).
Fields NearAnEdge(FuzzedDataProvider& data)
{
    const std::int64_t edges[] = {0, CTimeValue::kMaxSeconds, CTimeValue::kMaxLocalSeconds - kFixedOffset,
        data.ConsumeIntegralInRange<std::int64_t>(0, CTimeValue::kMaxSeconds)};
    // Up to two days either way, a few seconds as often as a few hours.
    const int bits = data.ConsumeIntegralInRange<int>(0, 17);
    const std::int64_t delta
        = data.ConsumeIntegralInRange<std::int64_t>(-(std::int64_t {1} << bits), std::int64_t {1} << bits);
    const std::time_t t = static_cast<std::time_t>(data.PickValueInArray(edges) + delta);
    std::tm tm {};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void CheckFormatting(std::int64_t t)
{
    const std::u16string text = CTimeValue(t).FormatTime(TIME_TEXT_FORMAT);
    const std::optional<std::string> expected = ReferenceText(t);
    if (Narrow(text) != expected.value_or(std::string()))
        Fault("formatting disagrees with localtime_r", {}, 0,
            std::to_string(t) + " gave '" + Narrow(text) + "', expected '" + expected.value_or("") + "'");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* zone = std::getenv("ZOV_FUZZ_TZ");
    if (zone == nullptr || *zone == '\0')
        zone = "CST-8";
    // A zone name whose file is missing would fuzz UTC under its name: the C library says nothing.
    if (std::strchr(zone, '/') != nullptr && std::strchr(zone, ',') == nullptr) {
        const char* dir = std::getenv("TZDIR");
        const std::string file
            = std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + '/' + zone;
        if (access(file.c_str(), R_OK) != 0) {
            std::fprintf(stderr,
                "the zone file %s is missing (Debian: tzdata; right/ zones: tzdata-legacy)\n", file.c_str());
            std::exit(1);
        }
    }
    setenv("TZ", zone, 1);
    tzset();
    g_fixedZone = std::strcmp(zone, "CST-8") == 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const Fields f = data.ConsumeBool()
        ? NearAnEdge(data)
        : Fields {Field(data, 1900, 3001), Field(data, 1, 12), Field(data, 1, 31), Field(data, 0, 23),
            Field(data, 0, 59), Field(data, 0, 59)};
    const int flag = data.ConsumeIntegralInRange<int>(0, 3) == 0 ? data.ConsumeIntegral<int>()
                                                                 : data.ConsumeIntegralInRange<int>(-1, 1);

    const Outcome outcome = Construct(f, flag);
    if ((outcome.code == E_FAIL) != !InRange(f))
        Fault("E_FAIL must come exactly for a field out of range", f, flag, std::to_string(outcome.code));

    // No zone is a day away from UTC: a date-time of the years 1971 to 2999 always converts.
    if (InRange(f) && f.year >= 1971 && f.year <= 2999 && !outcome.seconds)
        Fault("a date-time well inside the span does not convert", f, flag, std::to_string(outcome.code));

    if (InRange(f) && g_fixedZone) {
        // No daylight saving here, so the flag changes nothing. Years past 3001 are out of the
        // span whatever the rest; they are not counted out day by day.
        const std::int64_t wall = f.year > 3001
            ? CTimeValue::kMaxLocalSeconds + 1
            : DaysSince1970(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
        const std::int64_t r = wall - kFixedOffset;
        const bool inSpan = r >= 0 && r <= CTimeValue::kMaxSeconds && wall <= CTimeValue::kMaxLocalSeconds;
        if (inSpan != outcome.seconds.has_value() || (inSpan && *outcome.seconds != r))
            Fault("wrong instant in CST-8", f, flag,
                "expected " + (inSpan ? std::to_string(r) : std::string("E_INVALIDARG")) + ", got "
                    + (outcome.seconds ? std::to_string(*outcome.seconds) : std::string("failure")));
    }

    if (outcome.seconds) {
        const std::int64_t v = *outcome.seconds;
        if (v < CTimeValue::kMinSeconds || v > CTimeValue::kMaxSeconds)
            Fault("a constructed value outside the span", f, flag, std::to_string(v));
        const std::string text = Narrow(CTimeValue(v).FormatTime(TIME_TEXT_FORMAT));
        const std::optional<Fields> back = ReadBack(text);
        if (!back)
            Fault("a constructed value has no full text", f, flag, std::to_string(v) + " '" + text + "'");
        const Outcome again = Construct(*back, -1);
        if (!again.seconds)
            Fault("the text of a value does not convert back", f, flag, text);
        if (*again.seconds != v
            && !(*again.seconds > v
                && Narrow(CTimeValue(*again.seconds).FormatTime(TIME_TEXT_FORMAT)) == text))
            Fault("the text does not give back the instant", f, flag,
                std::to_string(v) + " '" + text + "' came back as " + std::to_string(*again.seconds));
        CheckFormatting(v);
    }

    // Any count at all, and one near the span's ends.
    CheckFormatting(data.ConsumeIntegral<std::int64_t>());
    CheckFormatting(data.ConsumeIntegralInRange<std::int64_t>(-200000, 200000)
        + (data.ConsumeBool() ? CTimeValue::kMaxSeconds : 0));
    return 0;
}
