#include "search/ProgramStart.h"

#include "base/OwnJob.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <system_error>
#include <unistd.h>

std::filesystem::path InstalledProgram(const std::filesystem::path& programFromService)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (self.parent_path() / programFromService).lexically_normal();
}

bool StartProgram(const std::filesystem::path& program)
{
    if (program.empty())
        return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The service ignores SIGCHLD (so that nothing it starts stays a zombie) and Qt may block
    // signals in it: SpawnOwnJob gives the program none of that.
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const bool started
        = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
        && SpawnOwnJob(pid, path.c_str(), argv, ProgramLookup::ExactPath, &actions) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}
