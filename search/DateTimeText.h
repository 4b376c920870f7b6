#pragma once
// A date-time written out, as people paste it into a search field, read into its fields. Plain
// functions on the query's ASCII form (spaces as ' ', letters in lower case, full-width forms as
// their ASCII ones, and 年 月 日 时 分 秒 as the marks below): no time value, no zone, no Qt. What
// the fields mean, a local time or an instant, is the query reader's business.
//
// Forms read, each as the whole text and nothing else:
//   2011-01-01 [ T or spaces  8:00[:00[.1-9 digits]] [spaces] [zone] ]       ISO 8601, the dialog's
//   2011/1/1 [spaces time]   2011.01.01 [spaces time]                         slashes, dots
//   2011年1月1日 [spaces] [8:00[:00[.f]] or 8时[0分[0秒]]]                     Chinese
//   [Sat,] 1 Jan 2011 08:00[:00] zone                                        RFC 2822, HTTP
//   01/Jan/2011:08:00:00 zone                                                web servers' access logs
// where zone is z, ut, utc, gmt or +0800, in ISO 8601 also +08 or +08:00 (at most 14 hours either
// way). Every field
// must name a real date and time: no 24:00, no 60th minute or second, no 2011-02-30, a day name
// only of the day the date falls on. ISO 8601 writes two digits for the month and the day; the
// other forms one or two, but a month written with its zero ("2011/01/1") takes a day of two
// digits, as "2011/01/1" is what the key before "2011/01/15" leaves.

#include <optional>
#include <string_view>

// 年 月 日 时 分 秒 in a query's ASCII form: bytes no ASCII character uses.
inline constexpr char kYearMark = '\x80';
inline constexpr char kMonthMark = '\x81';
inline constexpr char kDayMark = '\x82';
inline constexpr char kHourMark = '\x83';
inline constexpr char kMinuteMark = '\x84';
inline constexpr char kSecondMark = '\x85';

enum class DateTimeForm { Iso8601, Slashes, Dots, Chinese, Rfc2822, AccessLog };

struct DateTimeText {
    DateTimeForm form;
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    std::string_view fraction; // the digits after the seconds' point, 0 to 9 of them, in the text read
    // Seconds east of UTC when the text states its offset, and whether it did so by a name (Z, UTC,
    // GMT) rather than by digits.
    std::optional<int> offset;
    bool offsetNamed;
};

// The fields of a text in one of the forms above, or nothing.
[[nodiscard]] std::optional<DateTimeText> ReadDateTimeText(std::string_view text);

// 0 for "sun" through 6 for "sat" (the first three letters, in lower case), -1 for anything else.
[[nodiscard]] int DayOfWeekNamed(std::string_view name);
