#pragma once
// Starting the program from the search service: what activating a search result does. POSIX only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The installed program beside the service: the service's own executable (/proc/self/exe), then
// programFromService, a path relative to its directory ("../bin/zov-oziror").
[[nodiscard]] std::filesystem::path InstalledProgram(const std::filesystem::path& programFromService);

// What the program is started with: the session's environment as the bus handed it to the service
// ("NAME=value" entries, null-terminated `environment`), less what was meant for the service alone:
// the bus's word to what it starts (DBUS_STARTER_ADDRESS, DBUS_STARTER_BUS_TYPE), the idle time
// for tests (ZOV_SEARCH_IDLE_MS), and a startup notification of some earlier start
// (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN), which is no start of the program's.
[[nodiscard]] std::vector<std::string> ProgramEnvironment(const char* const* environment);

// The desktop's startup notification for a start that a user's action at `timestamp` (the X server
// time the desktop passes, nonzero) asked for: DESKTOP_STARTUP_ID with that time, by which the
// window manager gives the new window the focus as it does for a program started from its own
// launcher. `sequence` tells two starts apart.
[[nodiscard]] std::string StartupNotification(std::uint32_t timestamp, std::uint64_t sequence);

// Starts the program with no argument and the given environment, through no shell, in a session
// of its own (no terminal and no process group of the service's), every signal at its default and
// none blocked, standard input from /dev/null and no descriptor beyond standard error. The service
// does not wait for it. False when it could not be started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& environment);
