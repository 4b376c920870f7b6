#include "search/SearchService.h"

#include "search/ProgramStart.h"
#include "search/ZoneName.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>

#include <new>
#include <type_traits>
#include <utility>

namespace {

// A call's work, run so that nothing leaves it into Qt's event loop: out of memory, the caller
// gets the bus's error for it and the service goes on. (The time value's own failures are
// answered by the query reader.)
template <typename Work> auto Answered(const QDBusContext& context, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        try {
            context.sendErrorReply(QDBusError::NoMemory);
        } catch (const std::bad_alloc&) {
            // Not even the error: Qt answers the call with an empty reply.
        }
        if constexpr (!std::is_void_v<decltype(work())>)
            return {};
    }
}

} // namespace

CSearchService::CSearchService(
    std::chrono::milliseconds idle, std::filesystem::path program, std::vector<std::string> environment)
    : m_program(std::move(program))
    , m_environment(std::move(environment))
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idle);
    connect(&m_idleTimer, &QTimer::timeout, this, &CSearchService::Idle);
    m_idleTimer.start();
}

void CSearchService::Touch()
{
    ++m_calls;
    m_idleTimer.start();
}

void CSearchService::SetIdleTime(std::chrono::milliseconds idle)
{
    m_idleTimer.setInterval(idle);
    m_idleTimer.start();
}

std::optional<SearchAnswer> CSearchService::Answer(const QString& query)
{
    Touch();
    if (!m_reader)
        m_reader.emplace(QString::fromUtf8(HostZoneName()).toStdU16String());
    return m_reader->Read(query.toStdU16String());
}

void CSearchService::OpenProgram(std::uint32_t timestamp)
{
    Touch();
    std::vector<std::string> environment = m_environment;
    if (timestamp != 0)
        environment.push_back(StartupNotification(timestamp, ++m_starts));
    // Nothing to tell the desktop when it fails: the call has no answer, and the program's own
    // absence is the installation's fault, not the user's.
    StartProgram(m_program, environment);
}

// --- GNOME Shell ---------------------------------------------------------------------------------

CShellSearchAdaptor::CShellSearchAdaptor(CSearchService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QStringList CShellSearchAdaptor::GetInitialResultSet(const QStringList& terms)
{
    return Answered(*this, [&]() -> QStringList {
        // The shell splits the query at spaces; a date-time comes as two terms.
        const QString query = terms.join(u' ');
        if (!m_service->Answer(query))
            return {};
        return {query};
    });
}

QStringList CShellSearchAdaptor::GetSubsearchResultSet(const QStringList&, const QStringList& terms)
{
    // A longer query is a new question, not a narrower one: "129381120" and "1293811200" are
    // different timestamps.
    return GetInitialResultSet(terms);
}

QList<QVariantMap> CShellSearchAdaptor::GetResultMetas(const QStringList& identifiers)
{
    return Answered(*this, [&] { return Metas(identifiers); });
}

QList<QVariantMap> CShellSearchAdaptor::Metas(const QStringList& identifiers)
{
    QList<QVariantMap> metas;
    for (const QString& identifier : identifiers) {
        const std::optional<SearchAnswer> answer = m_service->Answer(identifier);
        if (!answer)
            continue;
        const QString title = QString::fromStdU16String(answer->title);
        metas.append({
            {QStringLiteral("id"), identifier},
            {QStringLiteral("name"), title},
            {QStringLiteral("description"), QString::fromStdU16String(answer->description)},
            {QStringLiteral("gicon"), QString::fromLatin1(kProgramIconName)},
            // The shell puts this on the clipboard when the result is activated.
            {QStringLiteral("clipboardText"), title},
        });
    }
    return metas;
}

void CShellSearchAdaptor::ActivateResult(const QString&, const QStringList&, uint timestamp)
{
    Answered(*this, [&] { m_service->OpenProgram(timestamp); });
}

void CShellSearchAdaptor::LaunchSearch(const QStringList&, uint timestamp)
{
    Answered(*this, [&] { m_service->OpenProgram(timestamp); });
}

// --- KRunner -------------------------------------------------------------------------------------

// KRunner's match types (its QueryMatch::Type): an exact match is run through Run; an informational
// one would only be copied into the query field.
constexpr int kExactMatch = 100;

CRunnerAdaptor::CRunnerAdaptor(CSearchService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

QList<RunnerAction> CRunnerAdaptor::Actions()
{
    m_service->Touch();
    return {};
}

QList<RunnerMatch> CRunnerAdaptor::Match(const QString& query)
{
    return Answered(*this, [&] { return Matches(query); });
}

QList<RunnerMatch> CRunnerAdaptor::Matches(const QString& query)
{
    const std::optional<SearchAnswer> answer = m_service->Answer(query);
    if (!answer)
        return {};
    RunnerMatch match;
    match.id = query;
    match.text = QString::fromStdU16String(answer->title);
    match.iconName = QString::fromLatin1(kProgramIconName);
    match.type = kExactMatch;
    match.relevance = 1.0;
    match.properties = {
        {QStringLiteral("subtext"), QString::fromStdU16String(answer->description)},
        // An empty list: no actions beside the default one.
        {QStringLiteral("actions"), QStringList()},
    };
    return {match};
}

void CRunnerAdaptor::Run(const QString&, const QString&)
{
    // KRunner passes no time of the user's action.
    Answered(*this, [&] { m_service->OpenProgram(0); });
}

QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match)
{
    argument.beginStructure();
    argument << match.id << match.text << match.iconName << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

void RegisterSearchTypes()
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<QList<RunnerMatch>>();
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<QList<RunnerAction>>();
}
