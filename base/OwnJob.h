#pragma once
// Starting a program that outlives its starter's job: the desktop's opener from the about box,
// the program from a desktop-search result. No toolkit, so the search service can use it. POSIX.

#include <spawn.h>
#include <sys/types.h>

enum class ProgramLookup { ExactPath, SearchPath };

// Starts argv[0] (`program`, looked up on PATH for SearchPath) in a session of its own, so that
// neither Ctrl+C in the starter's terminal nor the terminal's end reaches it, with every signal at
// its default and none blocked, whatever the starter was started with. `actions` may be null;
// `environment` too, for the starter's own.
// posix_spawn's result: 0 with the child's id in `pid`, or an errno value.
int SpawnOwnJob(pid_t& pid, const char* program, char* const argv[], ProgramLookup lookup,
    const posix_spawn_file_actions_t* actions = nullptr, char* const environment[] = nullptr);
