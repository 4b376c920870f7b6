#pragma once
// The console table as usual, keeping the median CPU time of each benchmark (of its single run
// when there are no repetitions) for the ratios printed after it. CPU time, not wall time: on a
// busy machine wall time also counts the waits for a core, which have nothing to do with either side.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the table is often piped or kept in a file.
    MedianReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                m_medians.emplace(name, run.GetAdjustedCPUTime());
        }
    }

protected:
    // The median of `name`, or 0 when it did not run.
    [[nodiscard]] double Median(const std::string& name) const
    {
        const auto it = m_medians.find(name);
        return it == m_medians.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_medians;
};
