#pragma once
// The console table as usual, keeping the median CPU time of each benchmark (of its single run
// when there are no repetitions) for the ratios printed after it. CPU time, not wall time: on a
// busy machine wall time also counts the waits for a core, which have nothing to do with either side.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Whether a run stopped before it gave figures. Google Benchmark 1.8 replaced the run's error flag
// with its skip state, of which an error is one kind (bench/CMakeLists.txt tells which it has).
inline bool StoppedEarly(const benchmark::BenchmarkReporter::Run& run)
{
#ifdef ZOV_BENCHMARK_SKIP_STATE
    return run.skipped != benchmark::internal::NotSkipped;
#else
    return run.error_occurred;
#endif
}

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
            if (StoppedEarly(run))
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

// Google Benchmark's command line with this project's defaults in front, so that flags given on the
// command line win: seven interleaved repetitions, medians only.
class BenchmarkCommandLine {
public:
    // False when a flag was not understood (already reported).
    bool Initialize(int argc, char** argv)
    {
        m_args = {argv[0], m_repetitions.data(), m_interleave.data(), m_aggregates.data()};
        for (int i = 1; i < argc; ++i)
            m_args.push_back(argv[i]);
        m_count = static_cast<int>(m_args.size());
        benchmark::Initialize(&m_count, m_args.data());
        return !benchmark::ReportUnrecognizedArguments(m_count, m_args.data());
    }

    // What is left for the program itself, in the shape of main's arguments.
    int& Count() { return m_count; }
    char** Args() { return m_args.data(); }

private:
    std::string m_repetitions = "--benchmark_repetitions=7";
    std::string m_interleave = "--benchmark_enable_random_interleaving=true";
    std::string m_aggregates = "--benchmark_report_aggregates_only=true";
    std::vector<char*> m_args;
    int m_count = 0;
};
