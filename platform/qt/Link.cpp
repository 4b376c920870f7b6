#include "platform/Backend.h"
#include "platform/HyperLink.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/DesktopOpener.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtBridge.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(
        static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

// A dialog's label made a link: it draws the look the framework gives it, turns red under the
// pointer, and hands a click on its text to the framework's link.
class LinkControl final : public QObject {
public:
    LinkControl(QLabel* label, CXTHyperLink& link)
        : m_label(label)
        , m_watched(label)
        , m_link(link)
    {
        label->setMouseTracking(true);
        label->setFocusPolicy(Qt::NoFocus);
        label->installEventFilter(this);
        MarkAsLink(*label);
    }

    [[nodiscard]] QLabel* Label() const { return m_label; }

    void SetLook(const backend::LinkLook& look)
    {
        m_look = look;
        Redraw();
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
                QToolTip::hideText();
                // Everything the user's click starts runs here; nothing may cross the event loop.
                try {
                    m_link.Follow();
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

private:
    void Redraw()
    {
        if (!m_label)
            return;
        m_label->setToolTip(ToQString(m_look.url));
        QFont font = m_label->font();
        font.setUnderline(m_look.underline);
        m_label->setFont(font);
        QPalette palette = m_label->palette();
        const COLORREF colour = m_hovered ? m_look.hover : (m_look.visited ? m_look.visitedColour : m_look.normal);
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

    QPointer<QLabel> m_label;
    // The label as the filter sees it: comparing through m_label would cast a label that is already
    // being destroyed.
    const QObject* m_watched;
    CXTHyperLink& m_link;
    backend::LinkLook m_look {};
    bool m_hovered = false;
};

LinkControl* backend::MakeLink(DialogWindow& window, int id, CXTHyperLink& link)
{
    auto* label = qobject_cast<QLabel*>(window.Control(id));
    return label ? new LinkControl(label, link) : nullptr;
}

void backend::DestroyLink(LinkControl* control)
{
    delete control;
}

bool backend::LinkExists(const LinkControl& control)
{
    return control.Label() != nullptr;
}

bool backend::IsLinkShown(const LinkControl& control)
{
    return control.Label() != nullptr && control.Label()->window()->isVisible();
}

void backend::SetLinkLook(LinkControl& control, const backend::LinkLook& look)
{
    control.SetLook(look);
}

void backend::OpenUrl(std::u16string_view url, std::function<void(std::intptr_t)> done)
{
    // The results of an opener outlive any one window: the framework drops those nobody waits for.
    OpenWithDesktopOpener(ToQString(url), QCoreApplication::instance(), std::move(done));
}
