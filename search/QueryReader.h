#pragma once
// What a desktop's search field holds, read as a timestamp, a local date-time or a question for
// the current time, and the rows the search service shows for it. Plain C++ on the time value: no
// Qt, no D-Bus, no file, no clock (the service passes the time).
//
// Forms read (after leading and trailing spaces are dropped, and full-width digits, letters and
// signs are taken as their ASCII forms, as a Chinese input method types them):
//   1293811200            9 to 11 digits: seconds since 1970-01-01 00:00:00 UTC
//                         -> local text, UTC text, ISO 8601 with the offset
//   1293811200123         12 to 14 digits: milliseconds -> the same, each with ".mmm"
//   1293811200123456      15 to 17 digits, 18 to 20: micro-, nanoseconds -> the same, with 6 or 9
//                         fraction digits
//   2011-01-01 00:00:00   a local date-time, in any form of DateTimeText.h without an offset
//   2011年1月1日 8:00      (a date alone means 00:00:00) -> seconds, milliseconds
//   2011-01-01T08:00:00+08:00   a date-time with its own offset, in any form of DateTimeText.h
//   Sat, 01 Jan 2011 00:00:00 GMT   -> seconds, milliseconds, local text
//   now 现在 时间戳 timestamp unix   (any case) the current time -> seconds, milliseconds, local text
// Each of the forms but the words for now may be followed, after spaces, by a zone's name
// (search/ZoneLookup.h: "1293811200 纽约", "2011-01-01 09:00 Asia/Tokyo"): its rows are then in
// that zone, read from its zone file, and say which it is ("东京（Asia/Tokyo）"). So may "now" and
// "现在"; a zone's name followed by 时间 or 现在 ("东京时间", "东京现在") asks for the current
// time there too.
// Everything else, and every value outside the time value's span or an impossible date, reads as
// nothing: a desktop asks on every keystroke, so most queries are none of these. The first row is
// always the one the dialog would show, or for a text with its own offset the timestamp. Given the
// clock's time, the local time of a timestamp or of a stated instant says how far it lies from
// now (search/HowLongAgo.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DateTimeText;

struct SearchAnswer {
    std::string form; // which form the title is in: "local", "utc", "iso", "s" or "ms"
    std::u16string title; // the value
    std::u16string description; // what was read, and what the title is
    friend bool operator==(const SearchAnswer&, const SearchAnswer&) = default;
};

class CZone;

class CQueryReader {
public:
    // zoneName: how the descriptions name the zone the time value uses (see ZoneName.h).
    explicit CQueryReader(std::u16string zoneName);
    ~CQueryReader();

    // A question for the current time, and the tz name of the zone it names (empty: the
    // process's own).
    struct NowQuestion {
        std::string zone;
    };
    // Set when the query asks for the current time: its rows are then ReadNow's.
    [[nodiscard]] static std::optional<NowQuestion> AsksForNow(std::u16string_view query);
    // The rows for a timestamp or a local date-time; none for anything else. nowMilliseconds, when
    // given, is the clock's time, which the local time of an instant is said against.
    [[nodiscard]] std::vector<SearchAnswer> Read(
        std::u16string_view query, std::optional<std::int64_t> nowMilliseconds = std::nullopt) const;
    // The rows for the current time, given in milliseconds since 1970-01-01 00:00:00 UTC, in the
    // zone of that tz name (empty: the process's own); none outside the span or for a zone that
    // cannot be loaded.
    [[nodiscard]] std::vector<SearchAnswer> ReadNow(
        std::int64_t milliseconds, std::string_view zone = {}) const;

private:
    // The zone rows are given in, and how their descriptions name it.
    struct Where {
        const CZone* zone;
        std::u16string local; // "本地时间（Asia/Shanghai）", "东京（Asia/Tokyo）"
        std::u16string iso; // "ISO 8601（Asia/Shanghai）", "ISO 8601，东京（Asia/Tokyo）"
        std::optional<std::int64_t> now; // milliseconds
    };
    [[nodiscard]] Where Session(std::optional<std::int64_t> now) const;
    // A zone named, loaded once (a few kept); nothing when its file cannot be read.
    [[nodiscard]] std::optional<Where> Named(std::string_view id, std::optional<std::int64_t> now) const;

    // A form alone, trimmed, in one zone.
    [[nodiscard]] std::vector<SearchAnswer> ReadForm(std::u16string_view query, const Where& where) const;
    // A count of seconds and the digits of its fraction, from the query in ASCII.
    [[nodiscard]] std::vector<SearchAnswer> ReadTimestamp(
        std::string_view seconds, std::string_view fraction, const Where& where) const;
    // A date-time without an offset, by the zone's rules; one with its own, as the instant it names.
    [[nodiscard]] std::vector<SearchAnswer> ReadLocal(const DateTimeText& fields, const Where& where) const;
    [[nodiscard]] std::vector<SearchAnswer> ReadInstant(const DateTimeText& fields, const Where& where) const;

    std::u16string m_zoneName;
    // The zones named so far, loaded by the reading functions although they are const: a reader is
    // one thread's (the service's main thread).
    struct LoadedZone {
        std::string id;
        std::unique_ptr<CZone> zone;
    };
    mutable std::vector<LoadedZone> m_zones; // the latest last
};
