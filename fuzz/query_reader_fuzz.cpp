// The search service's query reader on any query.
//
// Each input byte is one character of the query: below 0x80 itself, 0x80-0x89 the full-width
// digits, 0x8A the full-width dash, 0x8B the full-width colon, 0x8C the ideographic space, 0x8D a
// no-break space, anything else a CJK ideograph (so that the forms a Chinese input method types are
// reached). Whatever the query:
//  - an answer has a title and a description that names the zone;
//  - a timestamp's title is the time value's text of the timestamp its description names (".mmm"
//    after it for milliseconds), and that text read back as a query gives an instant whose text is
//    the same;
//  - a local time's title is the instant the time value gives, whose text is the local time read
//    (or, for a skipped time, the text the description says it was read as).
// The zone: ZOV_FUZZ_TZ when set, else America/New_York (a time shown twice and one skipped every year).

#include "search/QueryReader.h"
#include "time/TimeValue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char16_t* g_zone = u"America/New_York";

[[noreturn]] void Fault(const char* what, const std::u16string& query, const SearchAnswer& answer)
{
    const auto narrow = [](const std::u16string& text) {
        std::string out;
        for (const char16_t c : text)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    };
    std::fprintf(stderr, "%s: query \"%s\", title \"%s\", description \"%s\"\n", what, narrow(query).c_str(),
        narrow(answer.title).c_str(), narrow(answer.description).c_str());
    std::abort();
}

char16_t Character(std::uint8_t byte)
{
    if (byte < 0x80)
        return byte;
    if (byte <= 0x89)
        return static_cast<char16_t>(u'\uFF10' + (byte - 0x80));
    switch (byte) {
    case 0x8A:
        return u'\uFF0D';
    case 0x8B:
        return u'\uFF1A';
    case 0x8C:
        return u'\u3000';
    case 0x8D:
        return u'\u00A0';
    default:
        return static_cast<char16_t>(0x4E00 + byte);
    }
}

bool AllDigits(std::u16string_view text)
{
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.empty();
}

std::int64_t Number(std::u16string_view digits)
{
    std::int64_t value = 0;
    for (const char16_t c : digits)
        value = value * 10 + (c - u'0');
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* zone = std::getenv("ZOV_FUZZ_TZ"); zone != nullptr && *zone != '\0') {
        static std::u16string name(zone, zone + std::char_traits<char>::length(zone));
        g_zone = name.c_str();
        ::setenv("TZ", zone, 1);
    } else {
        ::setenv("TZ", "America/New_York", 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CQueryReader reader(g_zone);
    std::u16string query;
    for (std::size_t i = 0; i < size; ++i)
        query += Character(data[i]);

    const std::vector<SearchAnswer> answers = reader.Read(query);
    if (answers.empty())
        return 0;
    // The first row is the dialog's form; the others are the same value in other forms.
    const SearchAnswer* answer = &answers.front();
    if (answer->title.empty() || answer->description.find(g_zone) == std::u16string::npos)
        Fault("an answer without a title or without the zone", query, *answer);

    if (AllDigits(answer->title)) {
        // A local time read: "本地时间（zone）YYYY-MM-DD HH:MM:SS → 时间戳[；...]".
        const std::size_t read = answer->description.find(u'）') + 1;
        std::u16string expected = answer->description.substr(read, 19);
        if (const std::size_t skipped = answer->description.find(u"，按 "); skipped != std::u16string::npos)
            expected = answer->description.substr(skipped + 3, 19);
        if (answer->title.size() > 11
            || CTimeValue(Number(answer->title)).FormatTime(TIME_TEXT_FORMAT) != expected)
            Fault("a timestamp whose text is not the local time read", query, *answer);
        if (answers.size() != 2 || answers[1].title != answer->title + u"000")
            Fault("milliseconds that are not the seconds' thousandfold", query, answers.back());
        return 0;
    }

    // A timestamp read, "[毫秒]时间戳 DIGITS → 本地时间（zone）": the title is the instant's local text,
    // with ".mmm" for milliseconds.
    const bool milliseconds = answer->description.starts_with(u"毫秒");
    const std::size_t from = answer->description.find(u' ') + 1;
    const std::u16string digits
        = answer->description.substr(from, answer->description.find(u' ', from) - from);
    if (!AllDigits(digits) || digits.size() > 14)
        Fault("a description that names no timestamp", query, *answer);
    const std::int64_t seconds = milliseconds ? Number(digits) / 1000 : Number(digits);
    const std::u16string text = answer->title.substr(0, 19);
    if (text != CTimeValue(seconds).FormatTime(TIME_TEXT_FORMAT)
        || answer->title.size() != (milliseconds ? 23u : 19u)
        || (milliseconds && answer->title.substr(19) != u"." + digits.substr(digits.size() - 3)))
        Fault("a title that is not the timestamp's local text", query, *answer);
    // ISO 8601: the local text with a T, the fraction, and an offset.
    if (answers.size() != 3 || answers[2].title.substr(0, 10) != text.substr(0, 10)
        || answers[2].title[10] != u'T'
        || answers[2].title.substr(11, answer->title.size() - 11) != answer->title.substr(11)
        || (answers[2].title[answer->title.size()] != u'+' && answers[2].title[answer->title.size()] != u'-'))
        Fault("an ISO 8601 row that is not the local text with its offset", query, answers.back());
    const std::vector<SearchAnswer> back = reader.Read(text);
    if (back.empty() || !AllDigits(back.front().title)
        || CTimeValue(Number(back.front().title)).FormatTime(TIME_TEXT_FORMAT) != text)
        Fault("a local text that does not read back as its instant", query, *answer);
    return 0;
}
