/*
 * Decides from the template data alone which statics hold values and which label names each edit
 * box or value, by comparing rectangles.
 */
#include "platform/DialogTemplate.h"

bool ShowsAValue(const ControlTemplate& c)
{
    return c.kind == ControlKind::Static && c.id != -1 && (c.style & SS_TYPEMASK) != SS_ICON
        && (c.text == nullptr || *c.text == u'\0');
}

namespace {

int Right(const ControlTemplate& c)
{
    return c.x + c.cx;
}

} // namespace

std::vector<int> NamingLabels(std::span<const ControlTemplate> controls)
{
    const auto isLabel = [](const ControlTemplate& c) {
        return c.kind == ControlKind::Static && !ShowsAValue(c) && (c.style & SS_TYPEMASK) != SS_ICON
            && c.text != nullptr && *c.text != u'\0';
    };
    // Indexes into the template, not control ids, since labels may share the id -1.
    std::vector<int> labels(controls.size(), -1);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& box = controls[i];
        if (box.kind != ControlKind::Edit && !ShowsAValue(box))
            continue;
        for (std::size_t l = 0; l < controls.size(); ++l) {
            const ControlTemplate& label = controls[l];
            // Rows match when the vertical spans overlap: a label at y 12, height 8, meets a box
            // at y 10, height 14; merely touching edges do not count.
            const bool sameRow = label.y < box.y + box.cy && label.y + label.cy > box.y;
            if (!isLabel(label) || !sameRow || Right(label) > box.x)
                continue;
            const int best = labels[i];
            // The rightmost edge wins; on a tie the earlier label stays.
            if (best == -1 || Right(label) > Right(controls[static_cast<std::size_t>(best)]))
                labels[i] = static_cast<int>(l);
        }
    }
    return labels;
}
