#include "platform/qt/DesktopOpener.h"

#include "base/OwnJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kOpener[] = "xdg-open";
std::chrono::milliseconds g_gracePeriod = kOpenerGracePeriod;
// Only where the kernel has no process descriptors.
constexpr int kExitPollMs = 100;

// The shell's failure results that stand for what can go wrong here.
constexpr std::intptr_t kOutOfResources = 0;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kAccessDenied = 5;
constexpr std::intptr_t kOutOfMemory = 8;
constexpr std::intptr_t kBadExecutable = 11;
constexpr std::intptr_t kRequestFailed = 29;
constexpr std::intptr_t kNoAssociation = 31;

std::intptr_t FromSpawnError(int error)
{
    switch (error) {
    case ENOENT:
        return kNoAssociation; // a desktop without an opener opens nothing
    case EACCES:
    case EPERM:
        return kAccessDenied;
    case ENOEXEC:
        return kBadExecutable;
    case ENOMEM:
        return kOutOfMemory;
    default:
        return kOutOfResources;
    }
}

// xdg-open exits with 1 for a bad command line, 2 for a file that does not exist, 3 when a tool it
// needs (a browser) is missing and 4 when the action failed.
std::intptr_t FromWaitStatus(int status)
{
    if (!WIFEXITED(status))
        return kRequestFailed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return kOpenerStarted;
    case 2:
        return kFileNotFound;
    case 3:
        return kNoAssociation;
    default:
        return kRequestFailed;
    }
}

// One opener, watched until it ends so that it is reaped; the application owns the watch, so
// that it outlives the box that started it and ends, without killing the opener, with the program.
class OpenerRun final : public QObject {
public:
    OpenerRun(pid_t pid, QObject* receiver, std::function<void(std::intptr_t)> done)
        : QObject(QCoreApplication::instance())
        , m_pid(pid)
        , m_receiver(receiver)
        , m_done(std::move(done))
    {
        m_grace.setSingleShot(true);
        connect(&m_grace, &QTimer::timeout, this, [this] { Decide(kOpenerStarted); });
        m_grace.start(g_gracePeriod);
        // Debian 12's C library declares its wrapper without C linkage.
        m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (m_pidfd >= 0) {
            m_ended = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
            connect(m_ended, &QSocketNotifier::activated, this, &OpenerRun::Reap);
        } else {
            connect(&m_poll, &QTimer::timeout, this, &OpenerRun::Reap);
            m_poll.start(kExitPollMs);
        }
    }

    ~OpenerRun() override
    {
        delete m_ended;
        if (m_pidfd >= 0)
            close(m_pidfd);
    }

    OpenerRun(const OpenerRun&) = delete;
    OpenerRun& operator=(const OpenerRun&) = delete;

private:
    void Reap()
    {
        int status = 0;
        const pid_t reaped = waitpid(m_pid, &status, WNOHANG);
        if (reaped == 0)
            return;
        if (m_ended)
            m_ended->setEnabled(false);
        m_poll.stop();
        // Reaped by someone else (SIGCHLD ignored since start-up): it ran, its result is lost.
        Decide(reaped == m_pid ? FromWaitStatus(status) : kOpenerStarted);
        deleteLater();
    }

    void Decide(std::intptr_t result)
    {
        m_grace.stop();
        std::function<void(std::intptr_t)> done;
        done.swap(m_done);
        if (done && m_receiver)
            done(result);
    }

    pid_t m_pid;
    int m_pidfd = -1;
    QSocketNotifier* m_ended = nullptr;
    QTimer m_poll;
    QTimer m_grace;
    QPointer<QObject> m_receiver;
    std::function<void(std::intptr_t)> m_done;
};

} // namespace

void OpenWithDesktopOpener(const QString& url, QObject* receiver, std::function<void(std::intptr_t)> done)
{
    QByteArray address = QUrl(url).toEncoded();
    QByteArray opener(kOpener);
    char* argv[] = {opener.data(), address.data(), nullptr};
    // A job of its own: Ctrl+C in the program's terminal or the terminal's end must not end the
    // opener nor the browser it waits for, and a launcher's ignored or blocked signals are not the
    // opener's.
    pid_t pid = 0;
    const int error = SpawnOwnJob(pid, kOpener, argv, ProgramLookup::SearchPath);
    if (error != 0) {
        done(FromSpawnError(error));
        return;
    }
    new OpenerRun(pid, receiver, std::move(done));
}

void SetOpenerGracePeriod(std::chrono::milliseconds period)
{
    g_gracePeriod = period;
}
