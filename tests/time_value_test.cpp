// Tests of the time value.
//
// The zone settings are loaded once per process, at the first conversion, so one process cannot
// test several zones. tests/CMakeLists.txt therefore runs this binary once per zone, with TZ set
// for that process and a filter selecting that zone's tests ("<Suite>.*:<Suite>/*"). Each zone's
// tests fail when the process was started with another TZ; to run the binary by hand without a
// filter, ZOV_ALLOW_SKIP=1 makes them skip instead (tests/support/Prerequisite.h).

#include "tests/support/Prerequisite.h"
#include "time/TimeValue.h"
#ifdef _WIN32
#include "time/Calendar.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

constexpr std::int64_t kMax = CTimeValue::kMaxSeconds;

// ------------------------------------------------------------------------------------------------
// The zone of this process

// TZ as the process started: captured during static initialisation, before any conversion (the
// time value removes an empty TZ when it loads the zone settings).
const std::optional<std::string>& StartTz()
{
    static const std::optional<std::string> tz = []() -> std::optional<std::string> {
        const char* value = std::getenv("TZ");
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    }();
    return tz;
}
[[maybe_unused]] const bool g_startTzCaptured = (StartTz(), true);
[[maybe_unused]] const bool g_loadedAtStart = CTimeValue::ZoneSettingsLoaded();

// Zone markers of the rows: a TZ value, or one of these.
constexpr const char* kAnyZone = "<any>";
constexpr const char* kUnsetZone = "<unset>";

constexpr const char* kCst8 = "CST-8";
constexpr const char* kUtc0 = "UTC0";
constexpr const char* kEst5 = "EST5";
constexpr const char* kHst10 = "HST10";
constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kMoscow = "Europe/Moscow";
constexpr const char* kShanghai = "Asia/Shanghai";
constexpr const char* kCancun = "America/Cancun";
constexpr const char* kSimferopol = "Europe/Simferopol";
constexpr const char* kMontevideo = "America/Montevideo";
constexpr const char* kDublin = "Europe/Dublin";
constexpr const char* kCasablanca = "Africa/Casablanca";
constexpr const char* kWindhoek = "Africa/Windhoek";
constexpr const char* kApia = "Pacific/Apia";
constexpr const char* kTwoDayDst = "AAA5BBB,J100/2,J102/2";
constexpr const char* kRightBerlin = "right/Europe/Berlin";

bool StartedIn(const char* zone)
{
    if (std::strcmp(zone, kAnyZone) == 0)
        return true;
    if (std::strcmp(zone, kUnsetZone) == 0)
        return !StartTz().has_value();
    return StartTz().has_value() && *StartTz() == zone;
}

std::string StartTzText()
{
    return StartTz() ? "TZ=\"" + *StartTz() + "\"" : std::string("TZ unset");
}

// Under CTest, which starts each zone's process in its zone, another zone fails the test.
#define REQUIRE_ZONE(zone)                                                                                   \
    do {                                                                                                     \
        if (!StartedIn(zone)) {                                                                              \
            ZOV_MISSING_PREREQUISITE("needs a process started with TZ "                                      \
                << (zone) << " (ctest runs it so); this one has " << StartTzText());                         \
        }                                                                                                    \
    } while (0)

// Named zones come from the tz database (Debian: package tzdata).
void RequireZoneFile(const char* name)
{
    const char* dir = std::getenv("TZDIR");
    const std::filesystem::path file
        = std::filesystem::path(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") / name;
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " is missing: install the tzdata package";
}

// ------------------------------------------------------------------------------------------------
// Helpers

std::string CodeName(HRESULT code)
{
    switch (code) {
    case S_OK:
        return "S_OK";
    case E_FAIL:
        return "E_FAIL";
    case E_INVALIDARG:
        return "E_INVALIDARG";
    case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
        return text;
    }
    }
}

// The failure code an action raises: a COleException's code, E_OUTOFMEMORY for CMemoryException,
// S_OK when it raises nothing.
HRESULT CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const COleException& e) {
        return e.GetCode();
    } catch (const CMemoryException&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

std::string Narrow(const std::u16string& text) // for messages
{
    std::string out;
    for (const char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

#ifdef _WIN32
// The C runtime has localtime_s for localtime_r, and its tm no tm_gmtoff: the offset is counted
// from the fields.
bool HostLocalTime(std::time_t t, std::tm& tm)
{
    return localtime_s(&tm, &t) == 0;
}
long HostOffset(std::time_t t, const std::tm& tm)
{
    const std::int64_t wall
        = calendar::DaysFromCivil(tm.tm_year + std::int64_t {1900}, tm.tm_mon + 1, tm.tm_mday) * calendar::kSecondsPerDay
        + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return static_cast<long>(wall - t);
}
#else
bool HostLocalTime(std::time_t t, std::tm& tm)
{
    return localtime_r(&t, &tm) != nullptr;
}
long HostOffset(std::time_t, const std::tm& tm)
{
    return tm.tm_gmtoff;
}
#endif

// The C library's own rendering of an instant: localtime_r and wcsftime, as UTF-16.
std::u16string CLibraryFormat(std::int64_t seconds, const wchar_t* format)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    if (!HostLocalTime(t, tm))
        return u"<localtime_r failed>";
    wchar_t buffer[512];
    const std::size_t n = std::wcsftime(buffer, std::size(buffer), format, &tm);
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<char32_t>(buffer[i]);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

long CLibraryOffset(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    HostLocalTime(t, tm);
    return HostOffset(t, tm);
}

struct Fields {
    int year, month, day, hour, minute, second;
};

std::optional<Fields> ParseText(const std::u16string& text)
{
    Fields f {};
    const std::string narrow = Narrow(text);
    if (std::sscanf(
            narrow.c_str(), "%d-%d-%d %d:%d:%d", &f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second)
        != 6)
        return std::nullopt;
    return f;
}

// The property over instants [from, to] stepping by `step`: the text equals the C library's, and
// building the value back from its text's fields (flag -1) gives the same instant, except for a
// local time that occurs twice, which gives the later of its instants (same text, at most two
// hours later). Returns how many instants fell in repeated local time.
int CheckTextAndRoundTrip(std::int64_t from, std::int64_t to, std::int64_t step)
{
    int failures = 0;
    int repeated = 0;
    for (std::int64_t t = from; t <= to && failures < 10; t += step) {
        const CTimeValue value(t);
        const std::u16string text = value.FormatTime(TIME_TEXT_FORMAT);
        const bool inSpan = t >= 0 && t <= kMax && t + CLibraryOffset(t) <= CTimeValue::kMaxLocalSeconds;
        if (!inSpan) {
            if (!text.empty()) {
                ++failures;
                ADD_FAILURE() << "instant " << t << " lies outside the span but formats as " << Narrow(text);
            }
            continue;
        }
        const std::u16string reference = CLibraryFormat(t, L"%Y-%m-%d %H:%M:%S");
        if (text != reference) {
            ++failures;
            ADD_FAILURE() << "instant " << t << ": text " << Narrow(text) << ", C library "
                          << Narrow(reference);
            continue;
        }
        const std::optional<Fields> f = ParseText(text);
        if (!f) {
            ++failures;
            ADD_FAILURE() << "instant " << t << ": unparsable text " << Narrow(text);
            continue;
        }
        std::int64_t back = 0;
        const HRESULT code = CodeOf([&] {
            back = CTimeValue(f->year, f->month, f->day, f->hour, f->minute, f->second, -1).GetSeconds();
        });
        if (code != S_OK) {
            ++failures;
            ADD_FAILURE() << "instant " << t << " (" << Narrow(text)
                          << ") does not convert back: " << CodeName(code);
            continue;
        }
        if (back == t)
            continue;
        const bool laterTwin
            = back > t && back - t <= 7200 && CTimeValue(back).FormatTime(TIME_TEXT_FORMAT) == text;
        if (!laterTwin) {
            ++failures;
            ADD_FAILURE() << "instant " << t << " (" << Narrow(text) << ") converts back to " << back;
            continue;
        }
        ++repeated;
    }
    return repeated;
}

// ------------------------------------------------------------------------------------------------
// Table rows

struct FieldsRow {
    const char* name;
    int year, month, day, hour, minute, second, flag;
    HRESULT code;
    std::int64_t seconds; // when code is S_OK
    const char16_t* text; // when code is S_OK: the value's text, or nullptr
};

struct FieldsCase {
    const char* zone;
    FieldsRow row;
};

struct FormatRow {
    const char* name;
    std::int64_t seconds;
    const char16_t* format;
    std::u16string expected;
};

struct FormatCase {
    const char* zone;
    FormatRow row;
};

// gtest prints a row by its name and zone.
void PrintTo(const FieldsCase& c, std::ostream* os)
{
    *os << c.row.name << " in " << c.zone;
}
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.row.name << " in " << c.zone;
}

template <class Case, class Row> std::vector<Case> InZone(const char* zone, const std::vector<Row>& rows)
{
    std::vector<Case> cases;
    for (const Row& row : rows)
        cases.push_back({zone, row});
    return cases;
}

template <class Case> std::string RowName(const testing::TestParamInfo<Case>& info)
{
    return info.param.row.name;
}

// Field checks come first, in the order year, month, day, hour, minute, second, and all
// fail with E_FAIL whatever the zone; then the span, E_INVALIDARG.
const std::vector<FieldsRow> kAnyZoneFields = {
    {"year_1899_fails", 1899, 12, 31, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"year_0_fails", 0, 1, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"year_int_min_fails", INT_MIN, 1, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"month_0_fails", 2011, 0, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"month_13_fails", 2011, 13, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"month_int_max_fails", 2011, INT_MAX, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"day_0_fails", 2011, 1, 0, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"day_32_fails", 2011, 1, 32, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"hour_24_fails", 2011, 1, 1, 24, 0, 0, -1, E_FAIL, 0, nullptr},
    {"hour_negative_fails", 2011, 1, 1, -1, 0, 0, -1, E_FAIL, 0, nullptr},
    {"minute_60_fails", 2011, 1, 1, 0, 60, 0, -1, E_FAIL, 0, nullptr},
    {"minute_negative_fails", 2011, 1, 1, 0, -1, 0, -1, E_FAIL, 0, nullptr},
    {"second_60_fails", 2011, 1, 1, 0, 0, 60, -1, E_FAIL, 0, nullptr},
    {"second_negative_fails", 2011, 1, 1, 0, 0, -1, -1, E_FAIL, 0, nullptr},
    {"field_check_before_span_far_year", 5000, 1, 32, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"field_check_before_span_old_year", 1950, 13, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"field_check_before_span_second", 1900, 1, 1, 0, 0, 60, 1, E_FAIL, 0, nullptr},
    {"year_1900_out_of_span", 1900, 1, 1, 0, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"year_1968_out_of_span", 1968, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"year_1969_spring_out_of_span", 1969, 6, 1, 0, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"year_3002_out_of_span", 3002, 1, 1, 0, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"year_int_max_out_of_span", INT_MAX, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"year_int_max_flag_positive", INT_MAX, 12, 31, 23, 59, 59, 1, E_INVALIDARG, 0, nullptr},
};

// Zone 8 hours east of UTC without daylight-saving time: the edge cases of the span.
const std::vector<FieldsRow> kCst8Fields = {
    {"date_2011_01_01", 2011, 1, 1, 0, 0, 0, -1, S_OK, 1293811200, u"2011-01-01 00:00:00"},
    {"flag_zero_same", 2011, 1, 1, 0, 0, 0, 0, S_OK, 1293811200, u"2011-01-01 00:00:00"},
    {"flag_positive_without_dst_same", 2011, 1, 1, 0, 0, 0, 1, S_OK, 1293811200, u"2011-01-01 00:00:00"},
    {"epoch_local_midnight_fails", 1970, 1, 1, 0, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"epoch_local_0759_fails", 1970, 1, 1, 7, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"epoch_local_0800", 1970, 1, 1, 8, 0, 0, -1, S_OK, 0, u"1970-01-01 08:00:00"},
    {"last_second_1969_fails", 1969, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"year_1900_fails", 1900, 1, 1, 0, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"year_1950_fails", 1950, 6, 15, 12, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"year_1968_fails", 1968, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"date_1899_12_31_fails_field", 1899, 12, 31, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"last_second_3000", 3000, 12, 31, 23, 59, 59, -1, S_OK, 32535187199, u"3000-12-31 23:59:59"},
    {"last_local_time", 3001, 1, 1, 7, 59, 59, -1, S_OK, 32535215999, u"3001-01-01 07:59:59"},
    {"after_last_local_time_fails", 3001, 1, 1, 8, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"end_of_3001_fails", 3001, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"year_5000_fails", 5000, 1, 1, 0, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"year_int_max_fails", INT_MAX, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"int32_max", 2038, 1, 19, 11, 14, 7, -1, S_OK, 2147483647, u"2038-01-19 11:14:07"},
    {"beyond_int32_kept_whole", 2038, 1, 19, 11, 14, 8, -1, S_OK, 2147483648, u"2038-01-19 11:14:08"},
    {"year_2040", 2040, 1, 1, 0, 0, 0, -1, S_OK, 2208960000, u"2040-01-01 00:00:00"},
    {"uint32_max", 2106, 2, 7, 14, 28, 15, -1, S_OK, 4294967295, u"2106-02-07 14:28:15"},
    {"feb_29_2011_rolls", 2011, 2, 29, 0, 0, 0, -1, S_OK, 1298908800, u"2011-03-01 00:00:00"},
    {"feb_30_2011_rolls", 2011, 2, 30, 12, 0, 0, -1, S_OK, 1299038400, u"2011-03-02 12:00:00"},
    {"feb_30_2011_midnight", 2011, 2, 30, 0, 0, 0, -1, S_OK, 1298995200, u"2011-03-02 00:00:00"},
    {"feb_31_2011_rolls", 2011, 2, 31, 0, 0, 0, -1, S_OK, 1299081600, u"2011-03-03 00:00:00"},
    {"apr_31_2011_rolls", 2011, 4, 31, 0, 0, 0, -1, S_OK, 1304179200, u"2011-05-01 00:00:00"},
    {"feb_29_2100_rolls", 2100, 2, 29, 0, 0, 0, -1, S_OK, 4107513600, u"2100-03-01 00:00:00"},
    {"feb_29_2012_stays", 2012, 2, 29, 0, 0, 0, -1, S_OK, 1330444800, u"2012-02-29 00:00:00"},
    {"feb_29_2000_stays", 2000, 2, 29, 0, 0, 0, -1, S_OK, 951753600, u"2000-02-29 00:00:00"},
    {"dec_31_stays_in_year", 2011, 12, 31, 23, 59, 59, -1, S_OK, 1325347199, u"2011-12-31 23:59:59"},
    {"month_13_fails", 2011, 13, 1, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"day_32_fails", 2011, 1, 32, 0, 0, 0, -1, E_FAIL, 0, nullptr},
    {"hour_24_fails", 2011, 1, 1, 24, 0, 0, -1, E_FAIL, 0, nullptr},
    {"minute_60_fails", 2011, 1, 1, 0, 60, 0, -1, E_FAIL, 0, nullptr},
    {"second_60_fails", 2011, 1, 1, 0, 0, 60, -1, E_FAIL, 0, nullptr},
    {"hour_negative_fails", 2011, 1, 1, -1, 0, 0, -1, E_FAIL, 0, nullptr},
    {"minute_negative_fails", 2011, 1, 1, 0, -1, 0, -1, E_FAIL, 0, nullptr},
    {"second_negative_fails", 2011, 1, 1, 0, 0, -1, -1, E_FAIL, 0, nullptr},
};

const std::vector<FieldsRow> kUtc0Fields = {
    {"epoch", 1970, 1, 1, 0, 0, 0, -1, S_OK, 0, u"1970-01-01 00:00:00"},
    {"last_second_1969_fails", 1969, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"int32_max", 2038, 1, 19, 3, 14, 7, -1, S_OK, 2147483647, u"2038-01-19 03:14:07"},
    {"largest_value", 3001, 1, 1, 7, 59, 59, -1, S_OK, 32535244799, u"3001-01-01 07:59:59"},
    {"after_largest_fails", 3001, 1, 1, 8, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"flag_positive_without_dst_same", 2011, 7, 1, 12, 0, 0, 1, S_OK, 1309521600, u"2011-07-01 12:00:00"},
};

// Zone 5 hours west of UTC without daylight-saving time: the last hours of 1969 are inside.
const std::vector<FieldsRow> kEst5Fields = {
    {"evening_1969_12_31", 1969, 12, 31, 20, 0, 0, -1, S_OK, 3600, u"1969-12-31 20:00:00"},
    {"epoch_is_1969_local", 1969, 12, 31, 19, 0, 0, -1, S_OK, 0, u"1969-12-31 19:00:00"},
    {"before_epoch_fails", 1969, 12, 31, 18, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"day_before_fails", 1969, 12, 30, 23, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"largest_value", 3001, 1, 1, 2, 59, 59, -1, S_OK, 32535244799, u"3001-01-01 02:59:59"},
    {"after_largest_fails", 3001, 1, 1, 3, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"date_2011_01_01", 2011, 1, 1, 0, 0, 0, -1, S_OK, 1293858000, u"2011-01-01 00:00:00"},
};

// Zone 10 hours west of UTC: the instant binds before local 3001-01-01 07:59:59.
const std::vector<FieldsRow> kHst10Fields = {
    {"last_second_3000_fails", 3000, 12, 31, 23, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"largest_value", 3000, 12, 31, 21, 59, 59, -1, S_OK, 32535244799, u"3000-12-31 21:59:59"},
    {"after_largest_fails", 3000, 12, 31, 22, 0, 0, -1, E_INVALIDARG, 0, nullptr},
    {"epoch", 1969, 12, 31, 14, 0, 0, -1, S_OK, 0, u"1969-12-31 14:00:00"},
    {"before_epoch_fails", 1969, 12, 31, 13, 59, 59, -1, E_INVALIDARG, 0, nullptr},
};

// US Eastern rules as a POSIX string: forward 02:00 -> 03:00 on 2021-03-14 (07:00 UTC), back
// 02:00 -> 01:00 on 2021-11-07 (06:00 UTC).
const std::vector<FieldsRow> kUsEasternFields = {
    {"skipped_0230_gives_0130", 2021, 3, 14, 2, 30, 0, -1, S_OK, 1615703400, u"2021-03-14 01:30:00"},
    {"before_skip_0130", 2021, 3, 14, 1, 30, 0, -1, S_OK, 1615703400, u"2021-03-14 01:30:00"},
    {"after_skip_0330", 2021, 3, 14, 3, 30, 0, -1, S_OK, 1615707000, u"2021-03-14 03:30:00"},
    {"skipped_0230_flag_zero", 2021, 3, 14, 2, 30, 0, 0, S_OK, 1615707000, u"2021-03-14 03:30:00"},
    {"skipped_0230_flag_positive", 2021, 3, 14, 2, 30, 0, 1, S_OK, 1615703400, u"2021-03-14 01:30:00"},
    {"repeated_0130_gives_later", 2021, 11, 7, 1, 30, 0, -1, S_OK, 1636266600, u"2021-11-07 01:30:00"},
    {"repeated_0130_flag_positive_earlier", 2021, 11, 7, 1, 30, 0, 1, S_OK, 1636263000,
        u"2021-11-07 01:30:00"},
    {"repeated_0130_flag_zero_later", 2021, 11, 7, 1, 30, 0, 0, S_OK, 1636266600, u"2021-11-07 01:30:00"},
    {"before_repeat_0030", 2021, 11, 7, 0, 30, 0, -1, S_OK, 1636259400, u"2021-11-07 00:30:00"},
    {"after_repeat_0230", 2021, 11, 7, 2, 30, 0, -1, S_OK, 1636270200, u"2021-11-07 02:30:00"},
    {"summer_noon", 2021, 7, 1, 12, 0, 0, -1, S_OK, 1625155200, u"2021-07-01 12:00:00"},
    {"summer_noon_flag_positive", 2021, 7, 1, 12, 0, 0, 1, S_OK, 1625155200, u"2021-07-01 12:00:00"},
    {"summer_noon_flag_zero", 2021, 7, 1, 12, 0, 0, 0, S_OK, 1625158800, u"2021-07-01 13:00:00"},
    {"winter_noon", 2021, 1, 15, 12, 0, 0, -1, S_OK, 1610730000, u"2021-01-15 12:00:00"},
    {"winter_noon_flag_zero", 2021, 1, 15, 12, 0, 0, 0, S_OK, 1610730000, u"2021-01-15 12:00:00"},
    {"winter_noon_flag_positive", 2021, 1, 15, 12, 0, 0, 1, S_OK, 1610726400, u"2021-01-15 11:00:00"},
    {"summer_3000", 3000, 7, 1, 12, 0, 0, -1, S_OK, 32519376000, u"3000-07-01 12:00:00"},
    {"largest_value", 3001, 1, 1, 2, 59, 59, -1, S_OK, 32535244799, u"3001-01-01 02:59:59"},
    {"after_largest_fails", 3001, 1, 1, 3, 0, 0, -1, E_INVALIDARG, 0, nullptr},
};

// Europe/Moscow: +3 standard with +4 summer time until 2010, +4 standard from 2011-03-27 to
// 2014-10-26, +3 standard since.
const std::vector<FieldsRow> kMoscowFields = {
    {"winter_2000_plus3", 2000, 1, 15, 12, 0, 0, -1, S_OK, 947926800, u"2000-01-15 12:00:00"},
    {"summer_2000_plus4", 2000, 7, 15, 12, 0, 0, -1, S_OK, 963648000, u"2000-07-15 12:00:00"},
    {"summer_2000_flag_zero_standard_plus3", 2000, 7, 15, 12, 0, 0, 0, S_OK, 963651600,
        u"2000-07-15 13:00:00"},
    {"winter_2012_standard_plus4", 2012, 1, 15, 12, 0, 0, -1, S_OK, 1326614400, u"2012-01-15 12:00:00"},
    {"winter_2012_flag_zero_plus4", 2012, 1, 15, 12, 0, 0, 0, S_OK, 1326614400, u"2012-01-15 12:00:00"},
    {"summer_2012_standard_plus4", 2012, 7, 15, 12, 0, 0, -1, S_OK, 1342339200, u"2012-07-15 12:00:00"},
    {"winter_2016_plus3", 2016, 1, 15, 12, 0, 0, -1, S_OK, 1452848400, u"2016-01-15 12:00:00"},
    {"summer_2016_plus3", 2016, 7, 15, 12, 0, 0, -1, S_OK, 1468573200, u"2016-07-15 12:00:00"},
    {"repeated_dst_end_2010_gives_later", 2010, 10, 31, 2, 30, 0, -1, S_OK, 1288481400,
        u"2010-10-31 02:30:00"},
    // A change of the standard offset is treated like a daylight-saving change: the new offset
    // applies to the local times it skips (shown one change earlier) or repeats (later instant).
    {"standard_change_2011_skipped_0230", 2011, 3, 27, 2, 30, 0, -1, S_OK, 1301178600,
        u"2011-03-27 01:30:00"},
    {"standard_change_2014_repeated_0130", 2014, 10, 26, 1, 30, 0, -1, S_OK, 1414276200,
        u"2014-10-26 01:30:00"},
};

// Asia/Shanghai: +8, with +9 summer time 1986-1991 only.
const std::vector<FieldsRow> kShanghaiFields = {
    {"summer_1988_plus9", 1988, 7, 1, 12, 0, 0, -1, S_OK, 583729200, u"1988-07-01 12:00:00"},
    {"summer_1988_flag_zero_plus8", 1988, 7, 1, 12, 0, 0, 0, S_OK, 583732800, u"1988-07-01 13:00:00"},
    {"summer_2011_plus8", 2011, 7, 1, 12, 0, 0, -1, S_OK, 1309492800, u"2011-07-01 12:00:00"},
    {"summer_2011_flag_positive_no_dst_near", 2011, 7, 1, 12, 0, 0, 1, S_OK, 1309492800,
        u"2011-07-01 12:00:00"},
    {"skipped_1988_0230_gives_0130", 1988, 4, 17, 2, 30, 0, -1, S_OK, 577215000, u"1988-04-17 01:30:00"},
    {"repeated_1988_0130_gives_later", 1988, 9, 11, 1, 30, 0, -1, S_OK, 589915800, u"1988-09-11 01:30:00"},
    {"date_2011_01_01", 2011, 1, 1, 0, 0, 0, -1, S_OK, 1293811200, u"2011-01-01 00:00:00"},
};

// Zones where a change of the standard offset meets a daylight-saving change within hours: a local
// time that occurs once gives the instant that shows it, whatever the indicator says around it.
// America/Cancun 1998-08-02: EDT (-4) becomes CDT (-5) at 06:00 UTC, 02:00 -> 01:00.
const std::vector<FieldsRow> kCancunFields = {
    {"once_0030_before_change", 1998, 8, 2, 0, 30, 0, -1, S_OK, 902032200, u"1998-08-02 00:30:00"},
    {"once_0000_before_change", 1998, 8, 2, 0, 0, 0, -1, S_OK, 902030400, u"1998-08-02 00:00:00"},
    {"repeated_0130_gives_later", 1998, 8, 2, 1, 30, 0, -1, S_OK, 902039400, u"1998-08-02 01:30:00"},
    {"skipped_0230_gives_0130", 1998, 4, 5, 2, 30, 0, -1, S_OK, 891757800, u"1998-04-05 01:30:00"},
};

// Europe/Simferopol 1994-04-30: EEST (+3) becomes MSD (+4) at 21:00 UTC, 00:00 -> 01:00.
const std::vector<FieldsRow> kSimferopolFields = {
    {"once_2330_before_change", 1994, 4, 30, 23, 30, 0, -1, S_OK, 767737800, u"1994-04-30 23:30:00"},
    {"once_2300_before_change", 1994, 4, 30, 23, 0, 0, -1, S_OK, 767736000, u"1994-04-30 23:00:00"},
    {"skipped_0030_gives_2330", 1994, 5, 1, 0, 30, 0, -1, S_OK, 767737800, u"1994-04-30 23:30:00"},
};

// America/Montevideo 1974-03-10: -01:30 becomes -02:30 at 01:30 UTC, both daylight-saving time.
const std::vector<FieldsRow> kMontevideoFields = {
    {"once_2230_before_change", 1974, 3, 9, 22, 30, 0, -1, S_OK, 132105600, u"1974-03-09 22:30:00"},
    {"once_2259_before_change", 1974, 3, 9, 22, 59, 59, -1, S_OK, 132107399, u"1974-03-09 22:59:59"},
    {"repeated_2330_gives_later", 1974, 3, 9, 23, 30, 0, -1, S_OK, 132112800, u"1974-03-09 23:30:00"},
};

// Winter time marked as daylight-saving time with a negative shift: the repeated hour still gives
// its later instant, the skipped one the instant an hour earlier.
const std::vector<FieldsRow> kDublinFields = {
    {"repeated_0130_gives_later", 2021, 10, 31, 1, 30, 0, -1, S_OK, 1635643800, u"2021-10-31 01:30:00"},
    {"skipped_0130_gives_0030", 2021, 3, 28, 1, 30, 0, -1, S_OK, 1616891400, u"2021-03-28 00:30:00"},
    {"winter_noon", 2021, 1, 15, 12, 0, 0, -1, S_OK, 1610712000, u"2021-01-15 12:00:00"},
};

// Africa/Casablanca 2021: +00 (flagged daylight-saving) during Ramadan, +01 around it.
const std::vector<FieldsRow> kCasablancaFields = {
    {"repeated_0230_gives_later", 2021, 4, 11, 2, 30, 0, -1, S_OK, 1618108200, u"2021-04-11 02:30:00"},
    {"skipped_0230_gives_0130", 2021, 5, 16, 2, 30, 0, -1, S_OK, 1621128600, u"2021-05-16 01:30:00"},
};

// Africa/Windhoek 1994: WAT (+1, flagged daylight-saving) in winter, CAT (+2) in summer.
const std::vector<FieldsRow> kWindhoekFields = {
    {"repeated_2330_gives_later", 1994, 3, 20, 23, 30, 0, -1, S_OK, 764202600, u"1994-03-20 23:30:00"},
    {"skipped_0230_gives_0130", 1994, 9, 4, 2, 30, 0, -1, S_OK, 778638600, u"1994-09-04 01:30:00"},
};

// Pacific/Apia skipped 2011-12-30 whole (-10 to +14): each of its times gives the same time of
// the day before.
const std::vector<FieldsRow> kApiaFields = {
    {"skipped_day_0000", 2011, 12, 30, 0, 0, 0, -1, S_OK, 1325152800, u"2011-12-29 00:00:00"},
    {"skipped_day_1200", 2011, 12, 30, 12, 0, 0, -1, S_OK, 1325196000, u"2011-12-29 12:00:00"},
    {"skipped_day_235959", 2011, 12, 30, 23, 59, 59, -1, S_OK, 1325239199, u"2011-12-29 23:59:59"},
    {"day_after_0000", 2011, 12, 31, 0, 0, 0, -1, S_OK, 1325239200, u"2011-12-31 00:00:00"},
};

// A rule string whose daylight-saving period lasts two days: from day 100 at 02:00 (April 10 in
// a common year) to day 102 at 02:00 daylight-saving time, so shorter than any probe of six days.
const std::vector<FieldsRow> kTwoDayDstFields = {
    {"inside_period_noon", 2021, 4, 11, 12, 0, 0, -1, S_OK, 1618156800, u"2021-04-11 12:00:00"},
    {"before_period_noon", 2021, 4, 9, 12, 0, 0, -1, S_OK, 1617987600, u"2021-04-09 12:00:00"},
    {"skipped_0230_gives_0130", 2021, 4, 10, 2, 30, 0, -1, S_OK, 1618036200, u"2021-04-10 01:30:00"},
    {"repeated_0130_gives_later", 2021, 4, 12, 1, 30, 0, -1, S_OK, 1618209000, u"2021-04-12 01:30:00"},
    {"repeated_0130_flag_positive_earlier", 2021, 4, 12, 1, 30, 0, 1, S_OK, 1618205400,
        u"2021-04-12 01:30:00"},
    {"inside_period_flag_zero", 2021, 4, 11, 12, 0, 0, 0, S_OK, 1618160400, u"2021-04-11 13:00:00"},
    {"inside_period_year_2999", 2999, 4, 11, 12, 0, 0, -1, S_OK, 32480841600, u"2999-04-11 12:00:00"},
};

// A clock that counts leap seconds: the instants are the host's, 27 seconds past the POSIX count
// since 2017, and the leap second after 2016-12-31 23:59:59 UTC shows 00:59:60. The values are
// what the host's mktime and localtime_r give.
const std::vector<FieldsRow> kRightBerlinFields = {
    {"winter_2024_counts_27_leap_seconds", 2024, 1, 1, 1, 0, 0, -1, S_OK, 1704067227, u"2024-01-01 01:00:00"},
    {"summer_2024", 2024, 7, 1, 12, 0, 0, -1, S_OK, 1719828027, u"2024-07-01 12:00:00"},
    {"summer_2024_flag_zero", 2024, 7, 1, 12, 0, 0, 0, S_OK, 1719831627, u"2024-07-01 13:00:00"},
    {"winter_2024_flag_positive", 2024, 1, 1, 12, 0, 0, 1, S_OK, 1704103227, u"2024-01-01 11:00:00"},
    // A flag of 0 or more counts the leap seconds of the instant itself, not those of the
    // neighbour whose standard offset it takes (March or September, on either side of a leap second).
    {"summer_1981_flag_zero_own_leap_seconds", 1981, 6, 28, 12, 30, 0, 0, S_OK, 362575809,
        u"1981-06-28 13:30:00"},
    {"summer_1982_flag_zero_own_leap_seconds", 1982, 6, 27, 23, 30, 0, 0, S_OK, 394065010,
        u"1982-06-28 00:30:00"},
    {"before_leap_second", 2017, 1, 1, 0, 59, 59, -1, S_OK, 1483228825, u"2017-01-01 00:59:59"},
    {"after_leap_second", 2017, 1, 1, 1, 0, 0, -1, S_OK, 1483228827, u"2017-01-01 01:00:00"},
    {"after_first_leap_second", 1972, 7, 1, 1, 0, 0, -1, S_OK, 78796801, u"1972-07-01 01:00:00"},
    {"skipped_0230_gives_0130", 2024, 3, 31, 2, 30, 0, -1, S_OK, 1711845027, u"2024-03-31 01:30:00"},
    {"smallest_value", 1970, 1, 1, 1, 0, 0, -1, S_OK, 0, u"1970-01-01 01:00:00"},
    {"before_smallest_fails", 1970, 1, 1, 0, 59, 59, -1, E_INVALIDARG, 0, nullptr},
    {"after_largest_local_fails", 3001, 1, 1, 8, 0, 0, -1, E_INVALIDARG, 0, nullptr},
};

const std::vector<FormatRow> kRightBerlinFormats = {
    {"leap_second_shows_60", 1483228826, TIME_TEXT_FORMAT, u"2017-01-01 00:59:60"},
    {"first_leap_second_shows_60", 78796800, TIME_TEXT_FORMAT, u"1972-07-01 00:59:60"},
    {"leap_second_other_conversions", 1483228826, u"%H:%M:%S %Z %s", u"00:59:60 CET 1483228826"},
    {"largest_value_shows_a_later_local_time", CTimeValue::kMaxSeconds, TIME_TEXT_FORMAT, u""},
};

const std::vector<FormatRow> kTwoDayDstFormats = {
    {"inside_period", 1618156800, u"%Y-%m-%d %H:%M:%S %Z", u"2021-04-11 12:00:00 BBB"},
    {"last_daylight_second", 1618207199, u"%Y-%m-%d %H:%M:%S %Z", u"2021-04-12 01:59:59 BBB"},
    {"after_period", 1618207200, u"%Y-%m-%d %H:%M:%S %Z", u"2021-04-12 01:00:00 AAA"},
    {"inside_period_year_2999", 32480841600, TIME_TEXT_FORMAT, u"2999-04-11 12:00:00"},
};

std::u16string Repeat(const std::u16string& piece, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Format strings that must outlive the rows.
const std::u16string kX127 = Repeat(u"x", 127);
const std::u16string kX128 = Repeat(u"x", 128);
const std::u16string kYear31Abc = Repeat(u"%Y", 31) + u"abc";
const std::u16string kYear32 = Repeat(u"%Y", 32);
const std::u16string kX10Width120 = Repeat(u"x", 10) + u"%120Y";

const std::vector<FormatRow> kAnyZoneFormats = {
    {"null_format_empty", 0, nullptr, u""},
    {"null_format_out_of_span_empty", -1, nullptr, u""},
    {"minus_one_empty", -1, TIME_TEXT_FORMAT, u""},
    {"int64_min_empty", std::numeric_limits<std::int64_t>::min(), TIME_TEXT_FORMAT, u""},
    {"int64_max_empty", std::numeric_limits<std::int64_t>::max(), TIME_TEXT_FORMAT, u""},
    {"beyond_largest_empty", kMax + 1, TIME_TEXT_FORMAT, u""},
    {"empty_format_empty", 0, u"", u""},
    {"percent_only", 0, u"%%", u"%"},
    {"literal_127_kept", 0, kX127.c_str(), kX127},
    {"literal_128_empty", 0, kX128.c_str(), u""},
    {"fallback_width_200_empty", 0, u"%200Y", u""},
    {"fallback_and_literal_130_empty", 0, kX10Width120.c_str(), u""},
};

const std::vector<FormatRow> kCst8Formats = {
    {"epoch", 0, TIME_TEXT_FORMAT, u"1970-01-01 08:00:00"},
    {"date_2011_01_01", 1293811200, TIME_TEXT_FORMAT, u"2011-01-01 00:00:00"},
    {"int32_max", 2147483647, TIME_TEXT_FORMAT, u"2038-01-19 11:14:07"},
    {"last_local_time", 32535215999, TIME_TEXT_FORMAT, u"3001-01-01 07:59:59"},
    {"local_beyond_3001_0759_empty", 32535216000, TIME_TEXT_FORMAT, u""},
    {"largest_instant_local_too_late_empty", kMax, TIME_TEXT_FORMAT, u""},
    {"minus_one_empty", -1, TIME_TEXT_FORMAT, u""},
    {"null_format_empty", 0, nullptr, u""},
    {"day_of_year_fallback", 1298908800, u"%j", u"060"},
#ifndef _WIN32 // glibc's renderings (%z as an offset, %Z, %e, GNU flags and widths); not the Windows C runtime's
    {"utc_offset_fallback", 1298908800, u"%z", u"+0800"},
    {"zone_name_fallback", 1298908800, u"%Z", u"CST"},
    {"mixed_fast_and_fallback", 1298908800, u"[%Y/%j/%m|%a %b %e|%%|%-d]", u"[2011/060/03|Tue Mar  1|%|1]"},
#endif
    {"wide_literals", 1298908800, u"%Y年%m月%d日", u"2011年03月01日"},
    {"surrogate_pair_literal", 1298908800, u"\U0001F600%H", u"\U0001F60000"},
    {"expansion_127_kept", 1298908800, kYear31Abc.c_str(), Repeat(u"2011", 31) + u"abc"},
    {"expansion_128_empty", 1298908800, kYear32.c_str(), u""},
#ifndef _WIN32 // glibc's renderings (%z as an offset, %Z, %e, GNU flags and widths); not the Windows C runtime's
    {"fallback_width_120_kept", 1298908800, u"%120Y", Repeat(u"0", 116) + u"2011"},
#endif
};

const std::vector<FormatRow> kUtc0Formats = {
    {"epoch", 0, TIME_TEXT_FORMAT, u"1970-01-01 00:00:00"},
    {"int32_max", 2147483647, TIME_TEXT_FORMAT, u"2038-01-19 03:14:07"},
    {"largest", kMax, TIME_TEXT_FORMAT, u"3001-01-01 07:59:59"},
    {"beyond_largest_empty", kMax + 1, TIME_TEXT_FORMAT, u""},
};

const std::vector<FormatRow> kEst5Formats = {
    {"epoch_is_1969", 0, TIME_TEXT_FORMAT, u"1969-12-31 19:00:00"},
    {"largest", kMax, TIME_TEXT_FORMAT, u"3001-01-01 02:59:59"},
#ifndef _WIN32 // glibc's renderings (%z as an offset, %Z, %e, GNU flags and widths); not the Windows C runtime's
    {"utc_offset_fallback", 0, u"%z", u"-0500"},
#endif
};

const std::vector<FormatRow> kHst10Formats = {
    {"epoch_is_1969", 0, TIME_TEXT_FORMAT, u"1969-12-31 14:00:00"},
    {"largest", kMax, TIME_TEXT_FORMAT, u"3000-12-31 21:59:59"},
};

const std::vector<FormatRow> kUsEasternFormats = {
    {"last_standard_second", 1615705199, TIME_TEXT_FORMAT, u"2021-03-14 01:59:59"},
    {"first_summer_second", 1615705200, TIME_TEXT_FORMAT, u"2021-03-14 03:00:00"},
    {"last_summer_second", 1636264799, TIME_TEXT_FORMAT, u"2021-11-07 01:59:59"},
    {"first_standard_second", 1636264800, TIME_TEXT_FORMAT, u"2021-11-07 01:00:00"},
#ifndef _WIN32 // glibc's renderings (%z as an offset, %Z, %e, GNU flags and widths); not the Windows C runtime's
    {"summer_zone_name", 1625155200, u"%Z %z", u"EDT -0400"},
    {"winter_zone_name", 1610730000, u"%Z %z", u"EST -0500"},
#endif
};

const std::vector<FormatRow> kMoscowFormats = {
    {"summer_2000", 963648000, u"%Y-%m-%d %H:%M:%S %Z", u"2000-07-15 12:00:00 MSD"},
    {"winter_2012", 1326614400, u"%Y-%m-%d %H:%M:%S %z", u"2012-01-15 12:00:00 +0400"},
    {"standard_change_2011", 1301180400, TIME_TEXT_FORMAT, u"2011-03-27 03:00:00"},
};

const std::vector<FormatRow> kShanghaiFormats = {
    {"summer_1988", 583729200, u"%Y-%m-%d %H:%M:%S %z", u"1988-07-01 12:00:00 +0900"},
    {"summer_2011", 1309492800, u"%Y-%m-%d %H:%M:%S %z", u"2011-07-01 12:00:00 +0800"},
};

// Local times read with the zone's rules deciding, and the rule that decided.
struct ReadingRow {
    const char* name;
    int year, month, day, hour, minute, second;
    HRESULT code;
    std::int64_t seconds; // when code is S_OK
    LocalTimeRule rule;
};

struct ReadingCase {
    const char* zone;
    ReadingRow row;
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.row.name << " in " << c.zone;
}

constexpr LocalTimeRule kOnce = LocalTimeRule::Once;
constexpr LocalTimeRule kRepeated = LocalTimeRule::Repeated;
constexpr LocalTimeRule kSkipped = LocalTimeRule::Skipped;

const std::vector<ReadingRow> kUsEasternReadings = {
    {"summer_noon_once", 2021, 7, 1, 12, 0, 0, S_OK, 1625155200, kOnce},
    {"skipped_0230", 2021, 3, 14, 2, 30, 0, S_OK, 1615703400, kSkipped},
    {"first_skipped_0200", 2021, 3, 14, 2, 0, 0, S_OK, 1615701600, kSkipped},
    {"last_skipped_025959", 2021, 3, 14, 2, 59, 59, S_OK, 1615705199, kSkipped},
    {"after_skip_0300_once", 2021, 3, 14, 3, 0, 0, S_OK, 1615705200, kOnce},
    {"repeated_0130_later", 2021, 11, 7, 1, 30, 0, S_OK, 1636266600, kRepeated},
    {"first_repeated_0100", 2021, 11, 7, 1, 0, 0, S_OK, 1636264800, kRepeated},
    {"before_repeat_005959_once", 2021, 11, 7, 0, 59, 59, S_OK, 1636261199, kOnce},
    {"after_repeat_0200_once", 2021, 11, 7, 2, 0, 0, S_OK, 1636268400, kOnce},
    {"month_13_fails", 2021, 13, 1, 0, 0, 0, E_FAIL, 0, kOnce},
    {"after_largest_fails", 3001, 1, 1, 3, 0, 0, E_INVALIDARG, 0, kOnce},
};

const std::vector<ReadingRow> kDublinReadings = {
    {"winter_noon_once", 2021, 1, 15, 12, 0, 0, S_OK, 1610712000, kOnce},
    {"repeated_0130_later", 2021, 10, 31, 1, 30, 0, S_OK, 1635643800, kRepeated},
    {"skipped_0130", 2021, 3, 28, 1, 30, 0, S_OK, 1616891400, kSkipped},
};

// A leap second repeats no local time: the second after it shows the next minute's first.
const std::vector<ReadingRow> kRightBerlinReadings = {
    {"after_leap_second_once", 2017, 1, 1, 1, 0, 0, S_OK, 1483228827, kOnce},
    {"before_leap_second_once", 2017, 1, 1, 0, 59, 59, S_OK, 1483228825, kOnce},
    {"repeated_0230_later", 2024, 10, 27, 2, 30, 0, S_OK, 1729992627, kRepeated},
};

const std::vector<ReadingRow> kApiaReadings = {
    {"skipped_day_1200", 2011, 12, 30, 12, 0, 0, S_OK, 1325196000, kSkipped},
    {"day_after_0000_once", 2011, 12, 31, 0, 0, 0, S_OK, 1325239200, kOnce},
};

// ------------------------------------------------------------------------------------------------
// Parameterised tests: one instantiation per zone, named after its suite

class FromFields : public testing::TestWithParam<FieldsCase> {
protected:
    void SetUp() override { REQUIRE_ZONE(GetParam().zone); }
};

TEST_P(FromFields, Converts)
{
    const FieldsRow& r = GetParam().row;
    std::int64_t seconds = -1;
    std::u16string text;
    const HRESULT code = CodeOf([&] {
        const CTimeValue value(r.year, r.month, r.day, r.hour, r.minute, r.second, r.flag);
        seconds = value.GetSeconds();
        text = value.FormatTime(TIME_TEXT_FORMAT);
    });
    ASSERT_EQ(CodeName(code), CodeName(r.code));
    if (r.code == S_OK) {
        EXPECT_EQ(seconds, r.seconds);
        if (r.text != nullptr) {
            EXPECT_EQ(text, r.text);
        }
        EXPECT_EQ(text.size(), 19u);
    }
}

class LocalReadings : public testing::TestWithParam<ReadingCase> {
protected:
    void SetUp() override { REQUIRE_ZONE(GetParam().zone); }
};

// The reading names the rule and gives the dialog's instant.
TEST_P(LocalReadings, NameTheirRule)
{
    const ReadingRow& r = GetParam().row;
    std::optional<LocalTimeReading> reading;
    const HRESULT code
        = CodeOf([&] { reading = ReadLocalTime(r.year, r.month, r.day, r.hour, r.minute, r.second); });
    ASSERT_EQ(CodeName(code), CodeName(r.code));
    const HRESULT constructorCode
        = CodeOf([&] { (void)CTimeValue(r.year, r.month, r.day, r.hour, r.minute, r.second, -1); });
    EXPECT_EQ(CodeName(constructorCode), CodeName(r.code));
    if (r.code == S_OK) {
        EXPECT_EQ(reading->value.GetSeconds(), r.seconds);
        EXPECT_EQ(static_cast<int>(reading->rule), static_cast<int>(r.rule));
        EXPECT_EQ(reading->value, CTimeValue(r.year, r.month, r.day, r.hour, r.minute, r.second, -1));
    }
}

// The UTC side of a value: the value a UTC time (a POSIX count) gives, and that value's UTC text
// and UTC offset. The values are GNU date's: TZ=right/UTC date -d '2024-01-01 00:00:00' +%s for a
// UTC time where the clock counts leap seconds, TZ=<zone> date -d @<seconds> '+%F %T %z'.
struct UtcRow {
    const char* name;
    std::int64_t utc;
    HRESULT code;
    std::int64_t seconds; // when code is S_OK
    const char16_t* utcText; // when code is S_OK
    std::int32_t offset; // when code is S_OK
};

struct UtcCase {
    const char* zone;
    UtcRow row;
};

void PrintTo(const UtcCase& c, std::ostream* os)
{
    *os << c.row.name << " in " << c.zone;
}

const std::vector<UtcRow> kAnyZoneUtc = {
    {"before_the_first_instant_fails", -1, E_INVALIDARG, 0, nullptr, 0},
    {"past_the_last_instant_fails", 32535244800, E_INVALIDARG, 0, nullptr, 0},
    {"far_before_fails", INT64_MIN, E_INVALIDARG, 0, nullptr, 0},
    {"far_after_fails", INT64_MAX, E_INVALIDARG, 0, nullptr, 0},
};

const std::vector<UtcRow> kCst8Utc = {
    {"first_instant", 0, S_OK, 0, u"1970-01-01 00:00:00", 8 * 3600},
    {"last_local_time", 32535215999, S_OK, 32535215999, u"3000-12-31 23:59:59", 8 * 3600},
    {"past_the_last_local_time_fails", 32535216000, E_INVALIDARG, 0, nullptr, 0},
};

const std::vector<UtcRow> kUsEasternUtc = {
    {"summer_2011", 1309536000, S_OK, 1309536000, u"2011-07-01 16:00:00", -4 * 3600},
    {"last_instant", 32535244799, S_OK, 32535244799, u"3001-01-01 07:59:59", -5 * 3600},
};

const std::vector<UtcRow> kRightBerlinUtc = {
    {"first_instant_no_leap_second_yet", 0, S_OK, 0, u"1970-01-01 00:00:00", 3600},
    {"winter_2024_27_leap_seconds", 1704067200, S_OK, 1704067227, u"2024-01-01 00:00:00", 3600},
    {"summer_2024", 1719828000, S_OK, 1719828027, u"2024-07-01 10:00:00", 2 * 3600},
    {"before_a_leap_second", 1483228799, S_OK, 1483228825, u"2016-12-31 23:59:59", 3600},
    {"after_a_leap_second", 1483228800, S_OK, 1483228827, u"2017-01-01 00:00:00", 3600},
    {"after_the_first_leap_second", 78796800, S_OK, 78796801, u"1972-07-01 00:00:00", 3600},
    {"before_the_first_instant_fails", -1, E_INVALIDARG, 0, nullptr, 0},
};

class UtcTimes : public testing::TestWithParam<UtcCase> {
protected:
    void SetUp() override { REQUIRE_ZONE(GetParam().zone); }
};

TEST_P(UtcTimes, ReadAndShown)
{
    const UtcRow& r = GetParam().row;
    CTimeValue value(0);
    ASSERT_EQ(CodeName(CodeOf([&] { value = CTimeValue::FromUtcSeconds(r.utc); })), CodeName(r.code));
    if (r.code != S_OK)
        return;
    EXPECT_EQ(value.GetSeconds(), r.seconds);
    EXPECT_EQ(value.FormatUtcTime(), r.utcText);
    EXPECT_EQ(value.GetUtcOffset(), r.offset);
}

// A leap second shows second 60 in UTC as in local time, with the zone's offset.
TEST(RightBerlin, LeapSecondInUtc)
{
    REQUIRE_ZONE(kRightBerlin);
    EXPECT_EQ(CTimeValue(1483228826).FormatUtcTime(), u"2016-12-31 23:59:60");
    EXPECT_EQ(CTimeValue(1483228826).GetUtcOffset(), 3600);
    EXPECT_EQ(CTimeValue(78796800).FormatUtcTime(), u"1972-06-30 23:59:60");
    // Outside the span: no text, no offset.
    EXPECT_EQ(CTimeValue(-1).FormatUtcTime(), u"");
    EXPECT_EQ(CTimeValue(-1).GetUtcOffset(), 0);
}

class Formats : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override { REQUIRE_ZONE(GetParam().zone); }
};

TEST_P(Formats, Expands)
{
    const FormatRow& r = GetParam().row;
    std::u16string text;
    ASSERT_EQ(CodeName(CodeOf([&] { text = CTimeValue(r.seconds).FormatTime(r.format); })), "S_OK");
    EXPECT_EQ(text, r.expected);
    EXPECT_LE(text.size(), 127u);
}

INSTANTIATE_TEST_SUITE_P(
    Common, FromFields, testing::ValuesIn(InZone<FieldsCase>(kAnyZone, kAnyZoneFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Common, Formats, testing::ValuesIn(InZone<FormatCase>(kAnyZone, kAnyZoneFormats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(
    Cst8, FromFields, testing::ValuesIn(InZone<FieldsCase>(kCst8, kCst8Fields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Cst8, Formats, testing::ValuesIn(InZone<FormatCase>(kCst8, kCst8Formats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(
    Utc0, FromFields, testing::ValuesIn(InZone<FieldsCase>(kUtc0, kUtc0Fields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Utc0, Formats, testing::ValuesIn(InZone<FormatCase>(kUtc0, kUtc0Formats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(
    Est5, FromFields, testing::ValuesIn(InZone<FieldsCase>(kEst5, kEst5Fields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Est5, Formats, testing::ValuesIn(InZone<FormatCase>(kEst5, kEst5Formats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(
    Hst10, FromFields, testing::ValuesIn(InZone<FieldsCase>(kHst10, kHst10Fields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Hst10, Formats, testing::ValuesIn(InZone<FormatCase>(kHst10, kHst10Formats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(UsEastern, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kUsEastern, kUsEasternFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(UsEastern, LocalReadings,
    testing::ValuesIn(InZone<ReadingCase>(kUsEastern, kUsEasternReadings)), RowName<ReadingCase>);
INSTANTIATE_TEST_SUITE_P(UsEastern, Formats,
    testing::ValuesIn(InZone<FormatCase>(kUsEastern, kUsEasternFormats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(
    Moscow, FromFields, testing::ValuesIn(InZone<FieldsCase>(kMoscow, kMoscowFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Moscow, Formats, testing::ValuesIn(InZone<FormatCase>(kMoscow, kMoscowFormats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(Shanghai, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kShanghai, kShanghaiFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(Shanghai, Formats,
    testing::ValuesIn(InZone<FormatCase>(kShanghai, kShanghaiFormats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(
    Cancun, FromFields, testing::ValuesIn(InZone<FieldsCase>(kCancun, kCancunFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(Simferopol, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kSimferopol, kSimferopolFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(Montevideo, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kMontevideo, kMontevideoFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Dublin, FromFields, testing::ValuesIn(InZone<FieldsCase>(kDublin, kDublinFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(Dublin, LocalReadings,
    testing::ValuesIn(InZone<ReadingCase>(kDublin, kDublinReadings)), RowName<ReadingCase>);
INSTANTIATE_TEST_SUITE_P(Casablanca, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kCasablanca, kCasablancaFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(Windhoek, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kWindhoek, kWindhoekFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Apia, FromFields, testing::ValuesIn(InZone<FieldsCase>(kApia, kApiaFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(
    Apia, LocalReadings, testing::ValuesIn(InZone<ReadingCase>(kApia, kApiaReadings)), RowName<ReadingCase>);
INSTANTIATE_TEST_SUITE_P(RightBerlin, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kRightBerlin, kRightBerlinFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(RightBerlin, Formats,
    testing::ValuesIn(InZone<FormatCase>(kRightBerlin, kRightBerlinFormats)), RowName<FormatCase>);
INSTANTIATE_TEST_SUITE_P(RightBerlin, LocalReadings,
    testing::ValuesIn(InZone<ReadingCase>(kRightBerlin, kRightBerlinReadings)), RowName<ReadingCase>);
INSTANTIATE_TEST_SUITE_P(
    Common, UtcTimes, testing::ValuesIn(InZone<UtcCase>(kAnyZone, kAnyZoneUtc)), RowName<UtcCase>);
INSTANTIATE_TEST_SUITE_P(
    Cst8, UtcTimes, testing::ValuesIn(InZone<UtcCase>(kCst8, kCst8Utc)), RowName<UtcCase>);
INSTANTIATE_TEST_SUITE_P(
    UsEastern, UtcTimes, testing::ValuesIn(InZone<UtcCase>(kUsEastern, kUsEasternUtc)), RowName<UtcCase>);
INSTANTIATE_TEST_SUITE_P(RightBerlin, UtcTimes,
    testing::ValuesIn(InZone<UtcCase>(kRightBerlin, kRightBerlinUtc)), RowName<UtcCase>);
INSTANTIATE_TEST_SUITE_P(TwoDayDst, FromFields,
    testing::ValuesIn(InZone<FieldsCase>(kTwoDayDst, kTwoDayDstFields)), RowName<FieldsCase>);
INSTANTIATE_TEST_SUITE_P(TwoDayDst, Formats,
    testing::ValuesIn(InZone<FormatCase>(kTwoDayDst, kTwoDayDstFormats)), RowName<FormatCase>);

// ------------------------------------------------------------------------------------------------
// Zone-independent tests (run in any zone)

TEST(Common, ZoneSettingsLoadAtFirstConversion)
{
    if (CTimeValue::ZoneSettingsLoaded())
        GTEST_SKIP() << "another test of this process converted first";
    EXPECT_FALSE(g_loadedAtStart);
    // Neither the seconds constructor nor a format that needs no zone loads the settings, nor does
    // a construction that fails its field checks.
    const CTimeValue value(1293811200);
    EXPECT_EQ(value.GetSeconds(), 1293811200);
    EXPECT_EQ(value.FormatTime(nullptr), u"");
    EXPECT_EQ(CTimeValue(-1).FormatTime(TIME_TEXT_FORMAT), u"");
    EXPECT_EQ(CodeName(CodeOf([] { CTimeValue(2011, 13, 1, 0, 0, 0, -1); })), "E_FAIL");
    EXPECT_FALSE(CTimeValue::ZoneSettingsLoaded());
    // The first formatting does.
    EXPECT_EQ(value.FormatTime(TIME_TEXT_FORMAT).size(), 19u);
    EXPECT_TRUE(CTimeValue::ZoneSettingsLoaded());
}

TEST(Common, IsAPlainValue)
{
    static_assert(sizeof(CTimeValue) == sizeof(std::int64_t));
    static_assert(!std::is_polymorphic_v<CTimeValue>);
    static_assert(std::is_trivially_copyable_v<CTimeValue>);
    static_assert(std::is_nothrow_constructible_v<CTimeValue, std::int64_t>);
    EXPECT_EQ(std::u16string(TIME_TEXT_FORMAT), u"%Y-%m-%d %H:%M:%S");
}

TEST(Common, SecondsAreStoredUnchanged)
{
    const std::int64_t values[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 2147483648, kMax,
        kMax + 1, std::numeric_limits<std::int64_t>::max()};
    for (const std::int64_t seconds : values) {
        const CTimeValue value(seconds);
        const CTimeValue copy = value;
        EXPECT_EQ(value.GetSeconds(), seconds);
        EXPECT_EQ(copy.GetSeconds(), seconds);
        EXPECT_EQ(copy, value);
        (void)value.FormatTime(TIME_TEXT_FORMAT); // formatting leaves the value unchanged
        EXPECT_EQ(value.GetSeconds(), seconds);
    }
}

TEST(Common, ExceptionsCarryTheirCodes)
{
    try {
        CTimeValue(1899, 1, 1, 0, 0, 0, -1);
        FAIL() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.GetCode(), E_FAIL);
    }
    try {
        CTimeValue(1900, 1, 1, 0, 0, 0, -1);
        FAIL() << "no exception";
    } catch (const COleException& e) {
        EXPECT_EQ(e.GetCode(), E_INVALIDARG);
    }
    // The routine that raises failure codes turns E_OUTOFMEMORY into CMemoryException.
    EXPECT_THROW(ThrowFailureCode(E_OUTOFMEMORY), CMemoryException);
}

// Conversions other than the fast six are the C library's: the result equals wcsftime's.
TEST(Common, FallbackAgreesWithCLibrary)
{
    const std::pair<const char16_t*, const wchar_t*> formats[] = {
        {u"%c", L"%c"},
        {u"%x %X %D %T %R %r", L"%x %X %D %T %R %r"},
        {u"%a %A %b %B %h %p %I %l %y %C", L"%a %A %b %B %h %p %I %l %y %C"},
        {u"%G %g %V %U %W %u %w %e %j", L"%G %g %V %U %W %u %w %e %j"},
        {u"%z %Z %n%t", L"%z %Z %n%t"},
        {u"%_5m|%-H|%^a|%#Z|%010Y|%Ey|%Od", L"%_5m|%-H|%^a|%#Z|%010Y|%Ey|%Od"},
        {u"abc%", L"abc%"},
        {u"%q", L"%q"},
    };
    const std::int64_t instants[] = {0, 1293811200, 1625155200, 2147483647, 15000000000};
    for (const std::int64_t t : instants) {
        for (const auto& [ours, theirs] : formats) {
            const std::u16string text = CTimeValue(t).FormatTime(ours);
            const std::u16string reference = CLibraryFormat(t, theirs);
            EXPECT_EQ(text, reference.size() <= 127 ? reference : u"")
                << "instant " << t << ", format " << Narrow(ours);
        }
    }
}

// Many threads filling the zone cache at once give the same results as one thread.
TEST(Common, ConcurrentFirstUse)
{
    constexpr int kThreads = 8;
    std::vector<std::vector<std::int64_t>> results(kThreads);
    std::vector<std::thread> threads;
    std::atomic<bool> go {false};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &results, &go] {
            while (!go.load())
                std::this_thread::yield();
            for (int year = 1970 + i; year <= 3000; year += 3) {
                const CTimeValue value(year, 7, 1, 12, 0, 0, -1);
                results[static_cast<std::size_t>(i)].push_back(value.GetSeconds());
                if (value.FormatTime(TIME_TEXT_FORMAT).size() != 19)
                    results[static_cast<std::size_t>(i)].push_back(-1);
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        std::size_t k = 0;
        for (int year = 1970 + i; year <= 3000; year += 3, ++k) {
            ASSERT_LT(k, results[static_cast<std::size_t>(i)].size());
            EXPECT_EQ(
                results[static_cast<std::size_t>(i)][k], CTimeValue(year, 7, 1, 12, 0, 0, -1).GetSeconds())
                << year;
        }
        EXPECT_EQ(k, results[static_cast<std::size_t>(i)].size());
    }
}

// ------------------------------------------------------------------------------------------------
// Per-zone fixtures: properties over many instants

#define ZONE_FIXTURE(Suite, zone)                                                                            \
    class Suite : public testing::Test {                                                                     \
    protected:                                                                                               \
        void SetUp() override { REQUIRE_ZONE(zone); }                                                        \
    }

ZONE_FIXTURE(Cst8, kCst8);
ZONE_FIXTURE(Utc0, kUtc0);
ZONE_FIXTURE(Est5, kEst5);
ZONE_FIXTURE(Hst10, kHst10);
ZONE_FIXTURE(UsEastern, kUsEastern);
ZONE_FIXTURE(HostTz, kUnsetZone);

class Moscow : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_ZONE(kMoscow);
        RequireZoneFile("Europe/Moscow");
    }
};

class Shanghai : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_ZONE(kShanghai);
        RequireZoneFile("Asia/Shanghai");
    }
};

constexpr std::int64_t kSparseStep = 7777777; // about 90 days, not a multiple of any clock unit
constexpr std::int64_t kYear2040 = 2208988800;

void CheckWholeSpan()
{
    CheckTextAndRoundTrip(-86400, kMax + 86400, kSparseStep);
    CheckTextAndRoundTrip(-90000, 90000, 599); // around the epoch
    CheckTextAndRoundTrip(kMax - 90000, kMax + 90000, 599); // around the end of the span
}

TEST_F(Cst8, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
    EXPECT_EQ(CheckTextAndRoundTrip(0, kYear2040, 86399), 0);
}

TEST_F(Utc0, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
}

TEST_F(Est5, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
}

TEST_F(Hst10, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
}

TEST_F(UsEastern, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
    // Every change 1970-2040 is met many times; the repeated hour each autumn gives later twins.
    const int repeated = CheckTextAndRoundTrip(0, kYear2040, 1201);
    EXPECT_GT(repeated, 70 * 2);
}

TEST_F(Moscow, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
    EXPECT_GT(CheckTextAndRoundTrip(0, kYear2040, 1201), 0);
}

TEST_F(Shanghai, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
    EXPECT_GT(CheckTextAndRoundTrip(504921600 /* 1986 */, 694224000 /* 1992 */, 601), 0);
}

TEST_F(HostTz, TextAndRoundTripOverTheSpan)
{
    CheckWholeSpan();
    CheckTextAndRoundTrip(0, kYear2040, 3601);
}

#ifndef _WIN32 // on Windows an empty TZ is the Windows zone: tests/wine/zone_test.cpp
// An empty TZ is the host's zone, although the C library alone reads it as UTC. The
// reference is the C library's own rendering with TZ unset, taken before the first conversion of
// this process; the C library is then put back into its empty-TZ (UTC) state, so that only the time
// value's loading can bring the host zone back.
TEST(EmptyTz, BehavesLikeTheHostZone)
{
    if (!StartTz().has_value() || !StartTz()->empty()) {
        ZOV_MISSING_PREREQUISITE(
            "needs a process started with TZ set to the empty string (ctest runs it so); this one has "
            << StartTzText());
    }
    ASSERT_FALSE(CTimeValue::ZoneSettingsLoaded()) << "this test must be the process's first conversion";

    std::vector<std::int64_t> instants;
    for (std::int64_t t = 0; t <= kYear2040; t += 2591999)
        instants.push_back(t);
    instants.push_back(1625155200); // northern summer
    instants.push_back(1610730000); // northern winter
    instants.push_back(kMax - 86400 * 400);

    ::unsetenv("TZ");
    ::tzset();
    std::vector<std::u16string> host;
    bool hostIsUtc = true;
    for (const std::int64_t t : instants) {
        host.push_back(CLibraryFormat(t, L"%Y-%m-%d %H:%M:%S"));
        hostIsUtc = hostIsUtc && CLibraryOffset(t) == 0;
    }
    ::setenv("TZ", "", 1);
    ::tzset();
    EXPECT_EQ(CLibraryOffset(1625155200), 0) << "the C library reads an empty TZ as UTC";

    for (std::size_t i = 0; i < instants.size(); ++i) {
        const CTimeValue value(instants[i]);
        const std::u16string text = value.FormatTime(TIME_TEXT_FORMAT);
        EXPECT_EQ(text, host[i]) << "instant " << instants[i];
        const std::optional<Fields> f = ParseText(text);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(CTimeValue(f->year, f->month, f->day, f->hour, f->minute, f->second, -1).GetSeconds(),
            instants[i]);
    }
    EXPECT_TRUE(CTimeValue::ZoneSettingsLoaded());
    EXPECT_EQ(std::getenv("TZ"), nullptr) << "the empty TZ is removed when the settings load";
    if (hostIsUtc)
        std::cout << "[   NOTE   ] the host zone (/etc/localtime) is UTC here, so this run cannot tell the "
                     "host zone "
                     "from the C library's reading of an empty TZ\n";
}

#endif

} // namespace
