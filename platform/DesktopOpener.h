#pragma once
// The desktop's opener (xdg-open) for a web address, run beside the program: its own result
// decides, but nobody waits for it, and it is never killed.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

// The shell's result for a started opener; any result above 32 is success.
inline constexpr std::intptr_t kOpenerStarted = 42;

// Starts the opener for `url`, passed as its one argument. `done` gets one result, the shell's
// way: kOpenerStarted when the opener succeeded or still runs after a few seconds (some wait for
// the browser to end), else one of the shell's failure results. A failure to start is given at
// once, from inside this call; every other result later, from the event loop, and only while
// `receiver` exists.
void OpenWithDesktopOpener(const QString& url, QObject* receiver, std::function<void(std::intptr_t)> done);
