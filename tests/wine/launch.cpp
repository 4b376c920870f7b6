// Starts a Windows program with the environment a Windows session gives it, and ends with its exit
// code. Wine hands the host's TZ on into the Windows environment (it needs it itself to pick the
// Windows zone); a Windows session has none, so it is removed here, or set to ZOV_WINDOWS_TZ where
// a test asks for a TZ of its own.
// Usage: launch PROGRAM [ARGUMENTS...]

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The command line less its first word, the program name: quoted, or up to the first blank.
const wchar_t* AfterProgramName(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"')
            ++line;
        if (*line == L'"')
            ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

} // namespace

int main()
{
    wchar_t tz[256] = L"";
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(L"ZOV_WINDOWS_TZ", tz, 256);
    const bool given = length < 256 && (length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND);
    SetEnvironmentVariableW(L"TZ", given ? tz : nullptr);
    SetEnvironmentVariableW(L"ZOV_WINDOWS_TZ", nullptr);

    std::wstring command = AfterProgramName(GetCommandLineW());
    if (command.empty()) {
        std::fputs("usage: launch PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process {};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)
        == 0) {
        std::fprintf(stderr, "launch: cannot start the program (error %lu)\n", GetLastError());
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
