#pragma once
// Starting the program from the search service: what activating a search result does. POSIX only.

#include <filesystem>

// The installed program beside the service: the service's own executable (/proc/self/exe), then
// programFromService, a path relative to its directory ("../bin/zov-oziror").
[[nodiscard]] std::filesystem::path InstalledProgram(const std::filesystem::path& programFromService);

// Starts the program with no argument, through no shell, in a session of its own (no terminal and
// no process group of the service's), every signal at its default and none blocked, standard input
// from /dev/null. The service does not wait for it. False when it could not be started.
bool StartProgram(const std::filesystem::path& program);
