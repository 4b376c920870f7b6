#pragma once
// What a desktop's search field holds, read as a timestamp or as a local date-time, and the answer
// the search service shows for it. Plain C++ on the time value: no Qt, no D-Bus, no file.
//
// Forms read (after leading and trailing spaces are dropped, and full-width digits, dashes, colons
// and spaces are taken as their ASCII forms, as a Chinese input method types them):
//   1293811200            9 to 11 digits: seconds since 1970-01-01 00:00:00 UTC -> local text
//   1293811200123         12 to 14 digits: milliseconds -> local text with ".mmm"
//   2011-01-01 00:00:00   local date-time in the dialog's text form -> seconds
//   2011-01-01            a date alone, meaning 00:00:00 -> seconds
// Everything else, and every value outside the time value's span or an impossible date, reads as
// nothing: a desktop asks on every keystroke, so most queries are none of these.

#include <optional>
#include <string>
#include <string_view>

struct SearchAnswer {
    std::u16string title; // the converted value
    std::u16string description; // what was read, and in which zone
    friend bool operator==(const SearchAnswer&, const SearchAnswer&) = default;
};

class CQueryReader {
public:
    // zoneName: how the descriptions name the zone the time value uses (see ZoneName.h).
    explicit CQueryReader(std::u16string zoneName);

    [[nodiscard]] std::optional<SearchAnswer> Read(std::u16string_view query) const;

private:
    // Each takes the query in ASCII, trimmed.
    [[nodiscard]] std::optional<SearchAnswer> ReadSeconds(std::string_view digits) const;
    [[nodiscard]] std::optional<SearchAnswer> ReadMilliseconds(std::string_view digits) const;
    [[nodiscard]] std::optional<SearchAnswer> ReadLocal(std::string_view text) const;

    std::u16string m_zoneName;
};
