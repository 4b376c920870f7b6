// Zone files (and the rule strings they end with) from any bytes: read without fault, and a zone
// read from them converts by its own rules. For a file that reads as a zone:
//  - the local time of any instant has a UTC offset below a day and fields of a real date-time;
//  - the text of an instant of the span, read back as a local time of the same zone, gives that
//    instant or a later one with the same text (a local time the clock shows twice reads as the
//    later), never a failure and never a skip: the clock showed it.
// A text that parses as a rule string gives one of its two offsets, each below a day, at any instant.

#include "time/TimeValue.h"
#include "time/Zone.h"
#include "time/ZoneFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fault(const char* what, std::int64_t instant, const std::u16string& text)
{
    std::fprintf(stderr, "%s at instant %lld (%s)\n", what, static_cast<long long>(instant),
        std::string(text.begin(), text.end()).c_str());
    std::abort();
}

std::int64_t Instant(const std::uint8_t* data, std::size_t size, std::size_t from)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8 && from + i < size; ++i)
        value = value << 8 | data[from + i];
    return static_cast<std::int64_t>(value % (CTimeValue::kMaxSeconds + 1));
}

void CheckRoundTrip(const CZone& zone, std::int64_t instant)
{
    const std::u16string text = CTimeValue(instant).FormatTime(TIME_TEXT_FORMAT, zone);
    if (text.empty() || text[17] >= u'6')
        return; // past the span's local end, or a leap second, which no local time names
    int fields[6] = {};
    const std::size_t at[6] = {0, 5, 8, 11, 14, 17};
    const std::size_t length[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        for (std::size_t k = 0; k < length[i]; ++k)
            fields[i] = fields[i] * 10 + (text[at[i] + k] - u'0');
    try {
        const LocalTimeReading reading
            = ReadLocalTime(zone, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
        if (reading.rule == LocalTimeRule::Skipped)
            Fault("a local time the clock showed reads as skipped", instant, text);
        if (reading.value.GetSeconds() < instant || reading.value.FormatTime(TIME_TEXT_FORMAT, zone) != text)
            Fault("a local time reads as another instant", instant, text);
    } catch (const COleException&) {
        // The later of two instants may lie past the span's end, as for the process's zone.
        if (instant < CTimeValue::kMaxSeconds - 2 * 86400)
            Fault("a local time the clock showed fails", instant, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const std::optional<CZoneRule> rule = CZoneRule::Parse(bytes)) {
        for (const std::int64_t t : {std::int64_t {0}, std::int64_t {1700000000}, CTimeValue::kMaxSeconds}) {
            const CZoneRule::Reading reading = rule->At(t);
            if (reading.abbreviation == nullptr || reading.offset <= -86400 || reading.offset >= 86400)
                Fault("a rule string gives an offset of a day or more", t, u"");
        }
    }

    const std::optional<CZoneFile> file = CZoneFile::Parse(bytes);
    if (!file)
        return 0;
    for (const std::int64_t t : {std::int64_t {-1} << 40, std::int64_t {0}, Instant(data, size, size / 2)}) {
        const std::optional<host_zone::LocalTime> local = file->LocalTimeAt(t);
        if (!local)
            continue;
        const std::tm& tm = local->fields;
        if (local->utcOffset <= -86400 || local->utcOffset >= 86400 || tm.tm_mon < 0 || tm.tm_mon > 11
            || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0
            || tm.tm_min > 59 || tm.tm_sec < 0)
            Fault("a local time out of its fields' ranges", t, u"");
    }

    const std::unique_ptr<CZone> zone = CZone::FromBytes("fuzzed", bytes);
    if (zone == nullptr)
        Fault("a zone file that reads does not load", 0, u"");
    CheckRoundTrip(*zone, Instant(data, size, 0));
    CheckRoundTrip(*zone, Instant(data, size, size > 8 ? size - 8 : 0));
    return 0;
}
