#pragma once
// The desktop's opener (xdg-open) for a web address, run beside the program: its own result
// decides, but nobody waits for it, and it is never killed.

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

// The shell's result for a started opener; any result above 32 is success.
inline constexpr std::intptr_t kOpenerStarted = 42;

// An opener still running this long counts as started: openers that start a browser of their own
// often wait for it to end.
inline constexpr std::chrono::milliseconds kOpenerGracePeriod {3000};

// Starts the opener for `url`, passed as its one argument, as a job of its own: in a session of
// its own, every signal at its default and none blocked. `done` gets one result, the shell's way:
// kOpenerStarted when the opener succeeded or still runs after the grace period, else one of the
// shell's failure results. A failure to start is given at once, from inside this call; every
// other result later, from the event loop, and only while `receiver` exists.
//
// The opener's result is its exit status: the process must not ignore SIGCHLD, or the kernel
// reaps the opener before anyone can read it.
void OpenWithDesktopOpener(const QString& url, QObject* receiver, std::function<void(std::intptr_t)> done);

// Replaces kOpenerGracePeriod for the openers started from now on (tests: a period that ends at
// once, or one that outlasts any test, puts an opener's end on the side of it the test needs).
void SetOpenerGracePeriod(std::chrono::milliseconds period);
