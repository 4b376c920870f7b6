#pragma once
// The search service's one D-Bus object: GNOME Shell's search provider interface and KRunner's
// runner interface, both answered by the query reader. QtCore and QtDBus only.

#include "search/QueryReader.h"

#include <QDBusAbstractAdaptor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <filesystem>
#include <optional>

class QDBusArgument;

inline constexpr char kSearchServiceName[] = "org.example.zov_oziror.SearchProvider";
inline constexpr char kSearchObjectPath[] = "/org/example/zov_oziror/SearchProvider";
// The icon the program installs into the hicolor theme.
inline constexpr char kProgramIconName[] = "zov-oziror";

class CSearchService : public QObject {
    Q_OBJECT
public:
    // idle: how long the service waits for a call before it emits Idle. program: what activating
    // a result starts.
    CSearchService(std::chrono::milliseconds idle, std::filesystem::path program);

    // The answer to a query; every call counts as use.
    [[nodiscard]] std::optional<SearchAnswer> Answer(const QString& query);
    // Starts the program, with nothing of the query.
    void OpenProgram();

signals:
    void Idle();

private:
    void Touch();

    QTimer m_idleTimer;
    std::filesystem::path m_program;
    // Made at the first query: the zone's name is read then, once.
    std::optional<CQueryReader> m_reader;
};

// org.gnome.Shell.SearchProvider2. A result's id is the query itself, so that the metas are read
// again from it and the service keeps nothing between calls.
class CShellSearchAdaptor : public QDBusAbstractAdaptor {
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

// org.kde.krunner1. A match's id is the query, as above.
class CRunnerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
public:
    explicit CRunnerAdaptor(CSearchService* service);

public slots:
    QList<RunnerAction> Actions();
    QList<RunnerMatch> Match(const QString& query);
    void Run(const QString& matchId, const QString& actionId);

private:
    CSearchService* m_service;
};

// Makes the types above known to QtDBus; once, before the object is registered.
void RegisterSearchTypes();
