// What the search service starts the program with: the session's environment less the service's
// own, the desktop's startup notification, and no descriptor of the service's beyond 0-2. The
// program here is a shell script that writes down what it got.

#include "search/ProgramStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

TEST(ProgramEnvironment, TheSessionsLessTheServicesOwn)
{
    const char* const environment[] = {
        "HOME=/home/user",
        "DBUS_STARTER_ADDRESS=unix:path=/run/user/1000/bus",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "DBUS_STARTER_BUS_TYPE=session",
        "ZOV_SEARCH_IDLE_MS=1000",
        "DESKTOP_STARTUP_ID=launcher-1_TIME5",
        "XDG_ACTIVATION_TOKEN=token",
        "TZ=",
        "DBUS_STARTER_ADDRESS_NOT=kept",
        "WAYLAND_DISPLAY=wayland-0",
        nullptr,
    };
    EXPECT_EQ(ProgramEnvironment(environment),
        (std::vector<std::string> {"HOME=/home/user", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
            "TZ=", "DBUS_STARTER_ADDRESS_NOT=kept", "WAYLAND_DISPLAY=wayland-0"}));
    const char* const none[] = {nullptr};
    EXPECT_TRUE(ProgramEnvironment(none).empty());
}

// Window managers read only the "_TIME<time>" ending of an identifier they were sent no message
// for (some look for the first "_TIME", so there is one); the rest is the launcher's own and need
// only differ from one start to the next.
TEST(StartupNotification, EndsInTheTimeOfTheUsersActionAndDiffersForEachStart)
{
    const std::pair<std::uint32_t, std::string_view> cases[]
        = {{1, "_TIME1"}, {123456789, "_TIME123456789"}, {4294967295u, "_TIME4294967295"}};
    for (const auto& [timestamp, ending] : cases) {
        const std::string first = StartupNotification(timestamp, 1);
        const std::string second = StartupNotification(timestamp, 2);
        for (const std::string& variable : {first, second}) {
            ASSERT_EQ(variable.rfind("DESKTOP_STARTUP_ID=", 0), 0u) << variable;
            const std::string_view id = std::string_view(variable).substr(variable.find('=') + 1);
            ASSERT_GT(id.size(), ending.size()) << id;
            EXPECT_EQ(id.substr(id.size() - ending.size()), ending) << id;
            EXPECT_EQ(id.find("_TIME"), id.size() - ending.size()) << id;
        }
        EXPECT_NE(first, second);
    }
}

class StartProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path()
            / ("zov-program-start-" + std::to_string(::getpid()) + "-"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_program = m_dir / "program";
        // Written to a temporary name and renamed: the test reads only a whole report.
        std::ofstream(m_program) << "#!/bin/sh\n"
                                    "ls -l /proc/$$/fd/ >\"$REPORT.part\"\n"
                                    "echo '--' >>\"$REPORT.part\"\n"
                                    "env >>\"$REPORT.part\"\n"
                                    "mv \"$REPORT.part\" \"$REPORT\"\n";
        std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // What the program wrote, once it has: its descriptors, then "--", then its environment.
    std::string Report()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(m_dir / "report")) {
            if (std::chrono::steady_clock::now() > deadline)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ostringstream text;
        text << std::ifstream(m_dir / "report").rdbuf();
        return text.str();
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_program;
};

TEST_F(StartProgramTest, OnlyTheGivenEnvironmentAndNoDescriptorBeyondStandardError)
{
    // A descriptor the service holds without close-on-exec, as one it was started with.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    struct stat pipeStat { };
    ASSERT_EQ(::fstat(ends[0], &pipeStat), 0);
    ::setenv("ZOV_PROGRAM_START_TEST_OWN", "the starter's own", 1);

    const std::string report = "REPORT=" + (m_dir / "report").string();
    ASSERT_TRUE(StartProgram(m_program, {report, "PATH=/usr/bin:/bin", "KEPT=yes"}));
    const std::string got = Report();
    ::close(ends[0]);
    ::close(ends[1]);
    ::unsetenv("ZOV_PROGRAM_START_TEST_OWN");
    ASSERT_FALSE(got.empty()) << "the program wrote no report within 30 s";

    const std::string fds = got.substr(0, got.find("\n--\n"));
    const std::string environment = got.substr(got.find("\n--\n") + 4);
    EXPECT_EQ(fds.find("pipe:[" + std::to_string(pipeStat.st_ino) + "]"), std::string::npos) << fds;
    EXPECT_NE(fds.find(" 0 -> /dev/null"), std::string::npos) << fds;
    EXPECT_NE(environment.find("KEPT=yes\n"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("ZOV_PROGRAM_START_TEST_OWN"), std::string::npos) << environment;
}

TEST(StartProgram, NoProgramNoStart)
{
    EXPECT_FALSE(StartProgram({}, {}));
    EXPECT_FALSE(StartProgram("/nonexistent/zov-oziror", {}));
}

} // namespace
