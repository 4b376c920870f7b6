#pragma once
// The date-times and instants the conversion benchmarks convert, the same on Linux
// (conversion_bench.cpp) and on Windows (conversion_bench_win32.cpp).

#include <array>
#include <cstdint>
#include <ctime>

struct Fields {
    int year, month, day, hour, minute, second;
};

// 256 local date-times from 1971 to 2098, every month and hour, inside the span in every zone,
// so that neither side meets only one cached year or a single day of it.
inline const std::array<Fields, 256>& SampleFields()
{
    static const std::array<Fields, 256> fields = [] {
        std::array<Fields, 256> out {};
        std::uint32_t x = 12345;
        for (Fields& f : out) {
            x = x * 1103515245u + 12345u;
            f = {1971 + static_cast<int>(x >> 8) % 128, 1 + static_cast<int>(x >> 4) % 12,
                1 + static_cast<int>(x >> 12) % 28, static_cast<int>(x >> 16) % 24,
                static_cast<int>(x >> 20) % 60, static_cast<int>(x >> 26) % 60};
        }
        return out;
    }();
    return fields;
}

// Instants from 1970 to 2106 to format.
inline const std::array<std::int64_t, 256>& SampleInstants()
{
    static const std::array<std::int64_t, 256> instants = [] {
        std::array<std::int64_t, 256> out {};
        std::uint64_t x = 987654321;
        for (std::int64_t& t : out) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            t = static_cast<std::int64_t>((x >> 20) % 4294967296ull);
        }
        return out;
    }();
    return instants;
}

// The fields as the C library's mktime takes them, with the zone's rules deciding summer time.
inline std::tm ToTm(const Fields& f)
{
    std::tm tm {};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    return tm;
}
