// zov-oziror-search: answers the desktop's own search (GNOME Shell, KRunner) with the time value.
// Started by D-Bus activation at the first query; ends after a quiet spell, and D-Bus starts it
// again when the desktop next asks. Reads no command line.

#include "search/ProgramStart.h"
#include "search/SearchService.h"
#include "time/ZoneSetting.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::chrono::milliseconds kDefaultIdle {60'000};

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

int main(int argc, char* argv[])
{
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
    CSearchService service(IdleTime(), InstalledProgram(ZOV_PROGRAM_FROM_SERVICE));
    new CShellSearchAdaptor(&service);
    new CRunnerAdaptor(&service);
    // The object first: a call that comes as soon as the name is ours finds it.
    if (!bus.registerObject(
            QString::fromLatin1(kSearchObjectPath), &service, QDBusConnection::ExportAdaptors))
        return EXIT_FAILURE;
    if (!bus.registerService(QString::fromLatin1(kSearchServiceName)))
        return EXIT_FAILURE; // another copy serves the name

    QObject::connect(&service, &CSearchService::Idle, &app, [&] {
        // Give the name back first: from then on the bus starts a new copy for the next call. Calls
        // that reached this copy before are answered, as the quit is queued behind them.
        bus.unregisterService(QString::fromLatin1(kSearchServiceName));
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    return app.exec();
}
