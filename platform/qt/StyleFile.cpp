#include "platform/Backend.h"
#include "platform/SkinManager.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QWidget>

namespace {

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

bool backend::LoadStyleFile(const std::u16string& path)
{
    // A style sheet is the whole application's: one Qt style sheet, restyling every widget.
    if (qApp == nullptr)
        return false;
    const QString fileName = ToQString(path);
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > CXTPSkinManager::kMaxStyleFileBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(CXTPSkinManager::kMaxStyleFileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > CXTPSkinManager::kMaxStyleFileBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString sheet = decoder.decode(bytes);
    if (decoder.hasError() || sheet.contains(QChar(u'\0')) || !StyleSheetParses(sheet))
        return false;
    qApp->setStyleSheet(sheet);
    return true;
}
