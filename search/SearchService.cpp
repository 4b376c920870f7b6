#include "search/SearchService.h"

#include "search/ProgramStart.h"
#include "search/ZoneName.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <new>
#include <type_traits>
#include <utility>

namespace {

// How long a copy waits for Plasma's clipboard service.
constexpr int kClipboardWaitMs = 5000;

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

const CQueryReader& CSearchService::Reader()
{
    if (!m_reader)
        m_reader.emplace(QString::fromUtf8(HostZoneName()).toStdU16String());
    return *m_reader;
}

namespace {

std::int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::vector<CSearchService::Row> CSearchService::Rows(const QString& query)
{
    Touch();
    const std::u16string text = query.toStdU16String();
    QString subject = query;
    std::vector<SearchAnswer> answers;
    const std::int64_t now = NowMilliseconds();
    if (const std::optional<CQueryReader::NowQuestion> question = CQueryReader::AsksForNow(text)) {
        // "@<milliseconds>" or "@<milliseconds> <tz name>": the instant asked about, kept for the
        // metas asked for later.
        subject = u'@' + QString::number(now);
        if (!question->zone.empty())
            subject += u' ' + QString::fromStdString(question->zone);
        answers = Reader().ReadNow(now, question->zone);
    } else {
        answers = Reader().Read(text, now);
    }
    std::vector<Row> rows;
    for (SearchAnswer& answer : answers)
        rows.push_back({QString::fromStdString(answer.form) + u':' + subject, std::move(answer)});
    return rows;
}

std::optional<SearchAnswer> CSearchService::RowOf(const QString& id)
{
    Touch();
    const qsizetype colon = id.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const std::string form = id.left(colon).toStdString();
    const QString subject = id.mid(colon + 1);
    std::vector<SearchAnswer> answers;
    bool instant = false;
    if (subject.startsWith(u'@')) {
        const qsizetype space = subject.indexOf(u' ');
        const qint64 milliseconds = subject.mid(1, space < 0 ? -1 : space - 1).toLongLong(&instant);
        if (instant)
            answers = Reader().ReadNow(
                milliseconds, space < 0 ? std::string() : subject.mid(space + 1).toStdString());
    }
    if (!instant)
        answers = Reader().Read(subject.toStdU16String(), NowMilliseconds());
    for (SearchAnswer& answer : answers) {
        if (answer.form == form)
            return std::move(answer);
    }
    return std::nullopt;
}

bool CSearchService::CopyToClipboard(const QString& text)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.kde.klipper"), QStringLiteral("/klipper"),
            QStringLiteral("org.kde.klipper.klipper"), QStringLiteral("setClipboardContents"));
    call << text;
    // There or not: nothing is started for it.
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kClipboardWaitMs).type()
        == QDBusMessage::ReplyMessage;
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
    return Answered(*this, [&] {
        // The shell splits the query at spaces; a date-time comes as two terms.
        QStringList ids;
        for (const CSearchService::Row& row : m_service->Rows(terms.join(u' ')))
            ids << row.id;
        return ids;
    });
}

QStringList CShellSearchAdaptor::GetSubsearchResultSet(const QStringList&, const QStringList& terms)
{
    // A longer query is a new question, not a narrower one: "129381120" and "1293811200" are
    // different timestamps; and "now" is another instant each time.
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
        const std::optional<SearchAnswer> answer = m_service->RowOf(identifier);
        if (!answer)
            continue;
        const QString title = QString::fromStdU16String(answer->title);
        metas.append({
            {QStringLiteral("id"), identifier},
            {QStringLiteral("name"), title},
            {QStringLiteral("description"), QString::fromStdU16String(answer->description)},
            {QStringLiteral("gicon"), QString::fromLatin1(kProgramIconName)},
            // The shell puts this on the clipboard when the result is activated: all that
            // activating a row does.
            {QStringLiteral("clipboardText"), title},
        });
    }
    return metas;
}

void CShellSearchAdaptor::ActivateResult(const QString&, const QStringList&, uint)
{
    // The shell has copied the row's value (its clipboardText) by itself.
    m_service->Touch();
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

// The second action of every match; the first (Run with no action) copies the match's value.
constexpr char kOpenAction[] = "open";

QList<RunnerAction> CRunnerAdaptor::Actions()
{
    m_service->Touch();
    return Answered(*this, [] {
        return QList<RunnerAction> {{QString::fromLatin1(kOpenAction), QStringLiteral("打开 zov-oziror"),
            QString::fromLatin1(kProgramIconName)}};
    });
}

QList<RunnerMatch> CRunnerAdaptor::Match(const QString& query)
{
    return Answered(*this, [&] { return Matches(query); });
}

QList<RunnerMatch> CRunnerAdaptor::Matches(const QString& query)
{
    QList<RunnerMatch> matches;
    // KRunner sorts by relevance: the rows keep their order, the dialog's first.
    double relevance = 1.0;
    for (const CSearchService::Row& row : m_service->Rows(query)) {
        RunnerMatch match;
        match.id = row.id;
        match.text = QString::fromStdU16String(row.answer.title);
        match.iconName = QString::fromLatin1(kProgramIconName);
        match.type = kExactMatch;
        match.relevance = relevance;
        match.properties = {
            {QStringLiteral("subtext"), QString::fromStdU16String(row.answer.description)},
            {QStringLiteral("actions"), QStringList {QString::fromLatin1(kOpenAction)}},
        };
        matches << match;
        relevance -= 0.1;
    }
    return matches;
}

void CRunnerAdaptor::Run(const QString& matchId, const QString& actionId)
{
    // KRunner passes no time of the user's action.
    Answered(*this, [&] {
        if (actionId == QLatin1String(kOpenAction)) {
            m_service->OpenProgram(0);
            return;
        }
        const std::optional<SearchAnswer> answer = m_service->RowOf(matchId);
        if (!answer)
            return;
        // Without Plasma's clipboard the service has no way to a clipboard (it has no display):
        // the program then opens instead, as the desktop's search did before it copied.
        if (!m_service->CopyToClipboard(QString::fromStdU16String(answer->title)))
            m_service->OpenProgram(0);
    });
}

void CRunnerAdaptor::Teardown()
{
    m_service->Touch();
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
