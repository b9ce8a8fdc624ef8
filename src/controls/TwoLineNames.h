#pragma once
#include <QStyledItemDelegate>

// Draws a name that its row gives two lines for over both, broken at a blank or, in a long
// compound word, where the first line is full; Qt's own word wrap would elide such a word.
class TwoLineNames : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
