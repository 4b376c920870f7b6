// The Windows backend's style-sheet reader on the two shapes of file that cost the most per
// character: many selectors before many declarations, and many rules followed by blanks. The
// sizes go up to the 1 MiB a style file is read to; the fitted complexity should stay O(N).

#include "platform/win32/StyleSheet.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::u16string ManySelectors(std::int64_t units)
{
    std::u16string sheet;
    for (std::int64_t i = 0; i < units / 4; ++i)
        sheet += u"*,";
    sheet += u"QLabel {";
    for (std::int64_t i = 0; i < units / 8; ++i)
        sheet += u"a:b;";
    return sheet + u"color: red }";
}

std::u16string TrailingBlanks(std::int64_t units)
{
    std::u16string sheet = u"* { color: blue }";
    for (std::int64_t i = 0; i < units / 4; ++i)
        sheet += u"{}";
    sheet.append(static_cast<std::size_t>(units / 2), u'\f');
    return sheet;
}

template <std::u16string (*Make)(std::int64_t)> void BM_Parse(benchmark::State& state)
{
    const std::u16string sheet = Make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseStyleSheet(sheet));
    state.SetComplexityN(static_cast<std::int64_t>(sheet.size()));
}

BENCHMARK_TEMPLATE(BM_Parse, ManySelectors)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity();
BENCHMARK_TEMPLATE(BM_Parse, TrailingBlanks)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity();

} // namespace

BENCHMARK_MAIN();
