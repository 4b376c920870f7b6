#include "platform/Backend.h"
#include "platform/SkinManager.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QWidget>

#include <optional>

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

// A size token of a font declaration ("12pt", "16px") in points, pixels at 96 to the inch; null
// for any other token.
std::optional<double> TokenPoints(const QString& token)
{
    const QString unit = token.right(2).toLower();
    if (token.size() < 3 || (unit != u"pt" && unit != u"px"))
        return std::nullopt;
    bool number = false;
    const double value = token.chopped(2).toDouble(&number);
    if (!number)
        return std::nullopt;
    return unit == u"pt" ? value : value * 72 / 96;
}

// Qt takes any font size up to 2^24 - 1 points; one beyond the skin kit's largest is an invalid
// value like the others Qt passes over itself: its declaration (font-size, or the font shorthand
// holding it) is blanked before the sheet reaches Qt, and the rest of its rule applies.
QString WithoutOversizedFonts(QString sheet)
{
    int depth = 0;
    qsizetype declarationStart = -1; // inside a rule: where the current declaration began
    const auto endDeclaration = [&](qsizetype end) {
        if (declarationStart < 0)
            return;
        const QString declaration = sheet.mid(declarationStart, end - declarationStart);
        const qsizetype colon = declaration.indexOf(u':');
        const QString property = declaration.left(colon).trimmed().toLower();
        if (colon > 0 && (property == u"font-size" || property == u"font")) {
            const QStringList tokens = declaration.mid(colon + 1).split(
                QRegularExpression(QStringLiteral("[\\s,/]+")), Qt::SkipEmptyParts);
            for (const QString& token : tokens) {
                const std::optional<double> points = TokenPoints(token);
                if (points && *points > CXTPSkinManager::kMaxFontPoints) {
                    for (qsizetype i = declarationStart; i < end; ++i)
                        if (sheet[i] != u'\n')
                            sheet[i] = u' ';
                    break;
                }
            }
        }
        declarationStart = end + 1;
    };
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet[i];
        if (c == u'/' && i + 1 < sheet.size() && sheet[i + 1] == u'*') {
            const qsizetype close = sheet.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                break;
            i = close + 1;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype close = sheet.indexOf(c, i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == u'{') {
            if (++depth == 1)
                declarationStart = i + 1;
        } else if (c == u'}') {
            if (depth == 1)
                endDeclaration(i);
            if (depth > 0 && --depth == 0)
                declarationStart = -1;
        } else if (c == u';' && depth == 1) {
            endDeclaration(i);
        }
    }
    return sheet;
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
    const QString sheet = WithoutOversizedFonts(decoder.decode(bytes));
    if (decoder.hasError() || sheet.contains(QChar(u'\0')) || !StyleSheetParses(sheet))
        return false;
    qApp->setStyleSheet(sheet);
    return true;
}
