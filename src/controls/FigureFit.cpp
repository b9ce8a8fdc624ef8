#include "controls/FigureFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

namespace figurefit {

namespace {
// Room a cell's text leaves to its borders: the view's text margins, the grid line and a little air.
constexpr int kCellPadding = 12;
constexpr int kHeaderPadding = 12;
// A name column narrower than this many average characters makes the font step down.
constexpr int kNameCharacters = 6;

int widest(const QFontMetrics& metrics, const QString& text) {
    int width = 0;
    for (const QString& line : text.split(u'\n'))
        width = qMax(width, metrics.horizontalAdvance(line));
    return width;
}

QFont withPixels(QFont font, int pixels) {
    font.setPixelSize(qMax(1, pixels));
    return font;
}

QFont headerFontOf(const QFont& font) { return withPixels(font, pixelSizeOf(font) * 3 / 4); }
} // namespace

int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int cellTextRoom(int columnWidth) { return columnWidth - kCellPadding; }

QFont fontForBox(const QFont& base, const QString& text, const QSize& room) {
    const int lines = int(text.count(u'\n')) + 1;
    for (int pixels = pixelSizeOf(base);; --pixels) {
        const QFont font = withPixels(base, pixels);
        const QFontMetrics metrics(font);
        const bool fits = widest(metrics, text) <= room.width() && lines * metrics.height() <= room.height();
        if (fits || pixels <= kMinPixelSize)
            return pixels == pixelSizeOf(base) ? base : font;
    }
}

void fitText(QLineEdit* edit, const QFont& base) {
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    // The line edit keeps two pixels on each side, and one more for the caret.
    const QSize room(edit->width() - 2 * frame - margins.left() - margins.right() - 5,
                     edit->height() - 2 * frame - margins.top() - margins.bottom());
    const QFont font = fontForBox(base, edit->text(), room);
    if (edit->font() != font)
        edit->setFont(font);
}

void fitText(QLabel* label, const QFont& base) {
    const QFont font = fontForBox(base, label->text(), label->contentsRect().size());
    if (label->font() != font)
        label->setFont(font);
}

void fitColumns(QTableWidget* list, int nameColumn, const QFont& base,
                const QList<QPair<int, QString>>& reserve) {
    const int columns = list->columnCount();
    if (columns == 0)
        return;
    const auto text = [list](int row, int column) {
        const QTableWidgetItem* item = list->item(row, column);
        return item ? item->text() : QString();
    };
    std::vector<int> widths(std::size_t(columns), 0);
    QFont font = base;
    for (int pixels = pixelSizeOf(base);; --pixels) {
        font = withPixels(base, pixels);
        const QFontMetrics cells(font);
        const QFontMetrics captions(headerFontOf(font));
        int figures = 0;
        for (int c = 0; c < columns; ++c) {
            if (c == nameColumn)
                continue;
            int width = 0;
            if (const QTableWidgetItem* header = list->horizontalHeaderItem(c))
                width = captions.horizontalAdvance(header->text()) + kHeaderPadding;
            for (int row = 0; row < list->rowCount(); ++row)
                width = qMax(width, cells.horizontalAdvance(text(row, c)) + kCellPadding);
            for (const auto& [column, sample] : reserve)
                if (column == c)
                    width = qMax(width, cells.horizontalAdvance(sample) + kCellPadding);
            widths[std::size_t(c)] = width;
            figures += width;
        }
        // The viewport less the vertical scroll bar that the rows will need.
        const int frame = 2 * list->frameWidth();
        const int rowsHeight = list->rowCount() * (cells.height() + 8) + captions.height() + 8;
        int viewport = list->width() - frame;
        if (rowsHeight > list->height() - frame)
            viewport -= list->verticalScrollBar()->sizeHint().width();
        const int names = viewport - figures;
        if (names >= kNameCharacters * cells.averageCharWidth() || pixels <= kMinPixelSize) {
            widths[std::size_t(nameColumn)] = qMax(0, names);
            break;
        }
    }
    if (list->font() != font || list->horizontalHeader()->font() != headerFontOf(font)) {
        list->setFont(font);
        list->horizontalHeader()->setFont(headerFontOf(font));
        list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 8);
    }
    list->setTextElideMode(Qt::ElideMiddle);
    list->setWordWrap(false);
    for (int c = 0; c < columns; ++c)
        if (list->columnWidth(c) != widths[std::size_t(c)])
            list->setColumnWidth(c, widths[std::size_t(c)]);
}

} // namespace figurefit
