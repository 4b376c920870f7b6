// zov-oziror-search: answers the desktop's own search (GNOME Shell, KRunner) with the time value.
// Started by D-Bus activation at the first query; ends after a quiet spell, and D-Bus starts it
// again when the desktop next asks. Reads no command line.

#include "search/ProgramStart.h"
#include "search/SearchService.h"
#include "time/ZoneSetting.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kDefaultIdle {60'000};
// How long the service goes on answering once it has given its name back. A caller that holds on
// to the owner it knew (GNOME Shell calls that unique name until it hears that the name changed
// hands) still reaches this copy meanwhile; the shell hears it within a few of its frames.
constexpr std::chrono::milliseconds kLastCallsTime {2'000};

// ZOV_SEARCH_IDLE_MS, for tests: a whole number of milliseconds from 1 to a day.
std::chrono::milliseconds IdleTime()
{
    const char* text = std::getenv("ZOV_SEARCH_IDLE_MS");
    if (text == nullptr || *text == '\0' || std::string_view(text).size() > 8)
        return kDefaultIdle;
    long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return kDefaultIdle;
        value = value * 10 + (*c - '0');
    }
    if (value < 1 || value > 86'400'000)
        return kDefaultIdle;
    return std::chrono::milliseconds(value);
}

} // namespace

extern char** environ; // NOLINT: the C library's

int main(int argc, char* argv[])
{
    // Before anything changes it: the session's environment, for what the service starts.
    std::vector<std::string> environment = ProgramEnvironment(environ);
    // Before any thread starts (QtDBus runs the connection on one): settling the zone may change
    // the environment.
    zone_setting::Settle();
    // What the service starts is never waited for; ignoring SIGCHLD lets the kernel reap it.
    std::signal(SIGCHLD, SIG_IGN);

    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication app(qtArgc, argv);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return EXIT_FAILURE;
    RegisterSearchTypes();
    CSearchService service(IdleTime(), InstalledProgram(ZOV_PROGRAM_FROM_SERVICE), std::move(environment));
    new CShellSearchAdaptor(&service);
    new CRunnerAdaptor(&service);
    // The object first: a call that comes as soon as the name is ours finds it.
    if (!bus.registerObject(
            QString::fromLatin1(kSearchObjectPath), &service, QDBusConnection::ExportAdaptors))
        return EXIT_FAILURE;
    if (!bus.registerService(QString::fromLatin1(kSearchServiceName)))
        return EXIT_FAILURE; // another copy serves the name

    // The end, so that every call that reaches this copy is answered. First the name goes back:
    // from then on the bus starts a new copy for a call to the name. Calls to this copy's unique
    // name are answered on until none has come for kLastCallsTime; then a question to the bus,
    // whose answer comes after every call the bus sent here before it, and those calls answered.
    // The copy ends only when none came; otherwise it waits again.
    bool released = false;
    QObject::connect(&service, &CSearchService::Idle, &app, [&] {
        if (!released) {
            bus.unregisterService(QString::fromLatin1(kSearchServiceName));
            released = true;
            service.SetIdleTime(kLastCallsTime);
            return;
        }
        const std::uint64_t calls = service.Calls();
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping")));
        QCoreApplication::sendPostedEvents();
        if (service.Calls() == calls)
            app.quit(); // nor do their answers wait: they went before the question
    });
    return app.exec();
}
