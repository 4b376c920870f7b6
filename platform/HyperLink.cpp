#include "platform/HyperLink.h"

#include "platform/Accessibility.h"
#include "platform/DesktopOpener.h"
#include "platform/Dialog.h"
#include "platform/DialogWindow.h"
#include "platform/Exchange.h"
#include "platform/QtBridge.h"
#include "platform/MessageBox.h"

#include <QEnterEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

std::u16string FailureText(std::intptr_t result)
{
    switch (result) {
    case 0:
        return u"系统内存或资源不足，无法打开链接。";
    case 2:
        return u"找不到要打开的文件。";
    case 3:
        return u"找不到指定的路径。";
    case 5:
        return u"拒绝访问，无法打开链接。";
    case 8:
        return u"内存不足，无法打开链接。";
    case 11:
        return u"要打开的程序文件无效。";
    case 26:
        return u"发生共享冲突，无法打开链接。";
    case 27:
        return u"文件关联不完整或无效。";
    case 28:
        return u"打开链接的请求超时。";
    case 29:
        return u"打开链接的请求失败。";
    case 30:
        return u"系统正忙于处理其他请求，无法打开链接。";
    case 31:
        return u"没有与此链接关联的程序，无法打开它。请先设置默认的网页浏览器。";
    case 32:
        return u"找不到打开链接所需的组件。";
    default: {
        std::u16string text = u"无法打开链接（错误 ";
        const std::string number = std::to_string(result);
        text.append(number.begin(), number.end());
        return text + u"）。";
    }
    }
}

QColor ToQColor(COLORREF c)
{
    return QColor(
        static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

class HyperLinkWidget final : public QObject {
public:
    explicit HyperLinkWidget(QLabel* label)
        : m_label(label)
        , m_watched(label)
    {
        m_url = label->text();
        label->setToolTip(m_url);
        label->setMouseTracking(true);
        label->setFocusPolicy(Qt::NoFocus);
        label->installEventFilter(this);
        MarkAsLink(*label);
        Redraw();
    }

    QString m_url;
    bool m_underline = true;
    bool m_visited = false;
    bool m_hovered = false;
    COLORREF m_normal = 0xFF0000;
    COLORREF m_visitedColour = 0x800080;
    COLORREF m_hover = 0x0000FF;
    QPointer<QLabel> m_label;
    // The label as the filter sees it: comparing through m_label would cast a label that is already
    // being destroyed.
    const QObject* m_watched;

    void Redraw()
    {
        if (!m_label)
            return;
        QFont font = m_label->font();
        font.setUnderline(m_underline);
        m_label->setFont(font);
        QPalette palette = m_label->palette();
        const COLORREF colour = m_hovered ? m_hover : (m_visited ? m_visitedColour : m_normal);
        palette.setColor(QPalette::WindowText, ToQColor(colour));
        m_label->setPalette(palette);
        if (m_hovered)
            m_label->setCursor(Qt::PointingHandCursor);
        else
            m_label->unsetCursor(); // the dialog's own, the normal arrow

        m_label->update();
    }

    // The link is the text alone, from the control's left edge over its full height.
    [[nodiscard]] bool OverText(const QPoint& pos) const
    {
        const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text());
        return QRect(0, 0, textWidth, m_label->height()).contains(pos);
    }

    void SetHovered(bool hovered)
    {
        if (hovered == m_hovered)
            return;
        m_hovered = hovered;
        Redraw();
    }

    void Open()
    {
        QToolTip::hideText();
        if (const UrlOpener& custom = Opener()) {
            Conclude(custom(ToU16(m_url)));
            return;
        }
        OpenWithDesktopOpener(m_url, this, [this](std::intptr_t result) {
            // Called from the event loop when the opener ends; nothing may cross it.
            try {
                Conclude(result);
            } catch (...) {
            }
        });
    }

    void Conclude(std::intptr_t result)
    {
        // The box may have closed while the opener ran: nobody is left to tell.
        if (!m_label || !m_label->window()->isVisible())
            return;
        m_visited = result > 32;
        Redraw();
        if (!m_visited) {
            MessageBeep(MB_ICONWARNING);
            AppMessageBox(FailureText(result), MB_OK | MB_ICONWARNING);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_watched)
            return false;
        switch (event->type()) {
        case QEvent::Enter:
            SetHovered(OverText(static_cast<QEnterEvent*>(event)->position().toPoint()));
            return false;
        case QEvent::MouseMove:
            SetHovered(OverText(static_cast<QMouseEvent*>(event)->position().toPoint()));
            return false;
        case QEvent::Leave:
            SetHovered(false);
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && OverText(mouse->position().toPoint())) {
                // Everything the user's click starts runs here; nothing may cross the event loop.
                try {
                    Open();
                } catch (...) {
                }
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }
};

CXTHyperLink::CXTHyperLink() = default;
CXTHyperLink::~CXTHyperLink() = default;

void CXTHyperLink::Attach(CDialog& dialog, int id)
{
    DialogWindow* window = dialog.Window();
    auto* label = window ? qobject_cast<QLabel*>(window->Control(id)) : nullptr;
    if (label == nullptr)
        return;
    m_impl = std::make_unique<HyperLinkWidget>(label);
}

bool CXTHyperLink::IsAttached() const
{
    return m_impl && m_impl->m_label;
}

void CXTHyperLink::SetURL(std::u16string_view url)
{
    if (!m_impl)
        return;
    m_impl->m_url = ToQString(url);
    if (m_impl->m_label)
        m_impl->m_label->setToolTip(m_impl->m_url);
}

void CXTHyperLink::SetUnderline(bool underline)
{
    if (!m_impl)
        return;
    m_impl->m_underline = underline;
    m_impl->Redraw();
}

void CXTHyperLink::SetColors(COLORREF normal, COLORREF visited, COLORREF hover)
{
    if (!m_impl)
        return;
    m_impl->m_normal = normal;
    m_impl->m_visitedColour = visited;
    m_impl->m_hover = hover;
    m_impl->Redraw();
}

std::u16string CXTHyperLink::GetURL() const
{
    return m_impl ? ToU16(m_impl->m_url) : std::u16string();
}

bool CXTHyperLink::IsVisited() const
{
    return m_impl && m_impl->m_visited;
}

void CXTHyperLink::SetOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

void ExchangeControl(ExchangeContext& context, int id, CXTHyperLink& link)
{
    if (!link.IsAttached())
        link.Attach(*context.m_pDialog, id);
}
