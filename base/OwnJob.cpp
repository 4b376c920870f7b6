/*
 * Prepares spawn attributes for a new session with clean signal state, starts the program with
 * them, and returns the first error met or 0.
 */
#include "base/OwnJob.h"

#include <cerrno>
#include <csignal>

extern char** environ; // NOLINT: the C library's, for posix_spawn

int SpawnOwnJob(pid_t& pid, const char* program, char* const argv[], ProgramLookup lookup,
    const posix_spawn_file_actions_t* actions, char* const environment[])
{
    sigset_t everySignal;
    sigfillset(&everySignal);
    sigset_t noSignal;
    sigemptyset(&noSignal);
    posix_spawnattr_t attributes;
    // Nothing to destroy if this fails, hence the early return; later failures skip ahead to the
    // destroy call.
    if (const int error = posix_spawnattr_init(&attributes); error != 0)
        return error;
    // Ignored signals and the blocked mask would otherwise survive exec into the new program;
    // these flags make the two sets below take effect.
    int error = posix_spawnattr_setflags(
        &attributes, static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &everySignal);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &noSignal);
    if (error == 0) {
        char* const* const envp = environment != nullptr ? environment : environ;
        error = lookup == ProgramLookup::SearchPath
            ? posix_spawnp(&pid, program, actions, &attributes, argv, envp)
            : posix_spawn(&pid, program, actions, &attributes, argv, envp);
    }
    posix_spawnattr_destroy(&attributes);
    return error;
}
