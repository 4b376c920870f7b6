// The floor of the search service's measurement (bench/search.py): a bare QtDBus service that
// answers a call with its own argument, started by D-Bus activation as the service is. What the
// service costs beyond this is its own: the time value, the query reader, its second interface.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>

#include <cstdlib>

class CEchoAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.zov_oziror.Echo")
public:
    explicit CEchoAdaptor(QObject* parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

public slots:
    QStringList Echo(const QStringList& terms) { return terms; }
};

int main(int argc, char* argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication app(qtArgc, argv);
    QObject object;
    new CEchoAdaptor(&object);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(
            QStringLiteral("/org/example/zov_oziror/Echo"), &object, QDBusConnection::ExportAdaptors)
        || !bus.registerService(QStringLiteral("org.example.zov_oziror.Echo")))
        return EXIT_FAILURE;
    return app.exec();
}

#include "search_echo.moc"
