#include "search/ProgramStart.h"

#include "base/OwnJob.h"

#include <fcntl.h>
#include <spawn.h>
#include <string_view>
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

std::vector<std::string> ProgramEnvironment(const char* const* environment)
{
    constexpr std::string_view kServiceOnly[] = {"DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
        "ZOV_SEARCH_IDLE_MS", "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};
    std::vector<std::string> kept;
    for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool serviceOnly = false;
        for (const std::string_view own : kServiceOnly)
            serviceOnly = serviceOnly || name == own;
        if (!serviceOnly)
            kept.emplace_back(text);
    }
    return kept;
}

std::string StartupNotification(std::uint32_t timestamp, std::uint64_t sequence)
{
    // The form launchers use: who started it and which start it is, then "_TIME" and the time of
    // the user's action, which window managers read from the identifier alone when they were sent
    // no startup message (the service has no display to send one on).
    return "DESKTOP_STARTUP_ID=zov-oziror-search-" + std::to_string(::getpid()) + "-"
        + std::to_string(sequence) + "_TIME" + std::to_string(timestamp);
}

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& environment)
{
    if (program.empty())
        return false;
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The service ignores SIGCHLD (so that nothing it starts stays a zombie) and Qt may block
    // signals in it: SpawnOwnJob gives the program none of that. Nor its descriptors: its
    // connection to the bus, Qt's own and whatever it was started with.
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const bool started
        = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
        && posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0
        && SpawnOwnJob(pid, path.c_str(), argv, ProgramLookup::ExactPath, &actions, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}
