/*
 * An item delegate that paints a cell's text over two lines when the row is tall enough. It lets
 * the style draw everything but the text. It then draws the text itself in the style's text
 * rectangle, with a wrap mode that may break inside a word.
 */
#include "controls/TwoLineNames.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

void TwoLineNames::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Rows lower than two text lines use the ordinary painting, elision included.
    if (item.rect.height() < 2 * item.fontMetrics.height()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = item.text;
    // With the text cleared, the style draws background, selection, icon and focus without it.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    // A margin on each side, as the style keeps for a single line.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    QTextOption wrap(Qt::AlignLeft | Qt::AlignVCenter);
    // Breaks at word boundaries where possible and anywhere otherwise, so a long compound word
    // fills the first line.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(QRectF(room.adjusted(margin, 0, -margin, 0)), text, wrap);
    painter->restore();
}
