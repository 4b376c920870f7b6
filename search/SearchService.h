#pragma once
// The search service's one D-Bus object: GNOME Shell's search provider interface and KRunner's
// runner interface, both answered by the query reader. QtCore and QtDBus only.

#include "search/QueryReader.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QDBusArgument;

inline constexpr char kSearchServiceName[] = "org.example.zov_oziror.SearchProvider";
inline constexpr char kSearchObjectPath[] = "/org/example/zov_oziror/SearchProvider";
// The icon the program installs into the hicolor theme.
inline constexpr char kProgramIconName[] = "zov-oziror";

class CSearchService : public QObject {
    Q_OBJECT
public:
    // idle: how long the service waits for a call before it emits Idle. program: what activating
    // a result starts, with `environment` (see ProgramEnvironment).
    CSearchService(
        std::chrono::milliseconds idle, std::filesystem::path program, std::vector<std::string> environment);

    // Every call counts as use: each of these starts the idle time again.
    void Touch();
    // The calls so far.
    [[nodiscard]] std::uint64_t Calls() const { return m_calls; }
    // From now on Idle comes after `idle` without a call (started again now).
    void SetIdleTime(std::chrono::milliseconds idle);
    // The rows for a query, each with its id: "<form>:<subject>", the subject being the query, or
    // for the current time "@" and its instant in milliseconds, read from the clock now. The id
    // alone gives its row again (RowOf), with the same value.
    struct Row {
        QString id;
        SearchAnswer answer;
    };
    [[nodiscard]] std::vector<Row> Rows(const QString& query);
    [[nodiscard]] std::optional<SearchAnswer> RowOf(const QString& id);
    // Puts the text on the clipboard through Plasma's clipboard service when it is there. False
    // when it is not, or did not take the text.
    bool CopyToClipboard(const QString& text);
    // Starts the program, with nothing of the query. timestamp: the time of the user's action that
    // asked for it, as the desktop passes it (X server time), or 0 when it passes none.
    void OpenProgram(std::uint32_t timestamp);

signals:
    void Idle();

private:
    const CQueryReader& Reader();

    QTimer m_idleTimer;
    std::uint64_t m_calls = 0;
    std::filesystem::path m_program;
    std::vector<std::string> m_environment;
    std::uint64_t m_starts = 0;
    // Made at the first query: the zone's name is read then, once.
    std::optional<CQueryReader> m_reader;
};

// org.gnome.Shell.SearchProvider2. A result's id is its row's (CSearchService::Rows), so that the
// metas are read again from it and the service keeps nothing between calls.
class CShellSearchAdaptor : public QDBusAbstractAdaptor, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    explicit CShellSearchAdaptor(CSearchService* service);

public slots:
    QStringList GetInitialResultSet(const QStringList& terms);
    QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
    void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    QList<QVariantMap> Metas(const QStringList& identifiers);

    CSearchService* m_service;
};

// One match of KRunner's interface: a(sssida{sv}).
struct RunnerMatch {
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
// One action: a(sss).
struct RunnerAction {
    QString id;
    QString text;
    QString iconName;
};
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match);
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action);

// org.kde.krunner1. A match's id is its row's, as above.
class CRunnerAdaptor : public QDBusAbstractAdaptor, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
public:
    explicit CRunnerAdaptor(CSearchService* service);

public slots:
    QList<RunnerAction> Actions();
    QList<RunnerMatch> Match(const QString& query);
    void Run(const QString& matchId, const QString& actionId);
    // The end of a match session: the service keeps nothing between calls to clear.
    void Teardown();

private:
    QList<RunnerMatch> Matches(const QString& query);

    CSearchService* m_service;
};

// Makes the types above known to QtDBus; once, before the object is registered.
void RegisterSearchTypes();
