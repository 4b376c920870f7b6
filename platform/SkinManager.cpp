#include "platform/SkinManager.h"

#include "platform/QtBridge.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<CXTPSkinManager>& Manager()
{
    static std::unique_ptr<CXTPSkinManager> manager;
    return manager;
}

bool g_probeWarned = false;

void ProbeMessageHandler(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_probeWarned = true;
}

// Qt reports a style sheet it cannot parse only as a warning on the terminal, and only when the
// sheet is first used. Try it on a throw-away widget first, quietly, so a bad file says nothing.
bool StyleSheetParses(const QString& sheet)
{
    g_probeWarned = false;
    const QtMessageHandler previous = qInstallMessageHandler(ProbeMessageHandler);
    {
        QWidget probe;
        probe.setStyleSheet(sheet);
        probe.ensurePolished();
    }
    qInstallMessageHandler(previous);
    return !g_probeWarned;
}

} // namespace

CXTPSkinManager* XTPSkinManager()
{
    auto& manager = Manager();
    if (!manager)
        manager = std::make_unique<CXTPSkinManager>();
    return manager.get();
}

bool XTPSkinManagerExists()
{
    return Manager() != nullptr;
}

bool CXTPSkinManager::LoadSkin(const char16_t* path, const char16_t*)
{
    if (path == nullptr || qApp == nullptr)
        return false;
    const QString fileName = ToQString(path);
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > kMaxStyleFileBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kMaxStyleFileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kMaxStyleFileBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString sheet = decoder.decode(bytes);
    if (decoder.hasError() || sheet.contains(QChar(u'\0')) || !StyleSheetParses(sheet))
        return false;
    qApp->setStyleSheet(sheet);
    return true;
}
