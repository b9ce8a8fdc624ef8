#include "controls/FigureFit.h"
#include "controls/TwoLineNames.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <map>

namespace figurefit {

namespace {
// Room a cell's text leaves to its borders: the view's text margins, the grid line and a little air.
constexpr int kCellPadding = 12;
constexpr int kHeaderPadding = 12;
// A name column narrower than this many average characters makes the font step down: "Laib 1000 g"
// or "Weizenmehl 550" should still read whole.
constexpr int kNameCharacters = 12;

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

// The font's size in pixels, also for a font given in points.
int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QFont headerFontOf(const QFont& font) { return withPixels(font, pixelSizeOf(font) * 3 / 4); }

// The largest font from `base` down to kMinPixelSize in which every line of `text` fits `room`.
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
} // namespace

int cellTextRoom(int columnWidth) { return columnWidth - kCellPadding; }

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
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        // Wrapped as the label wraps it: every line, the last one too, inside the box.
        QFont font = base;
        for (int pixels = pixelSizeOf(base); pixels > kMinPixelSize; --pixels) {
            font = withPixels(base, pixels);
            const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 100000),
                                                                 Qt::TextWordWrap, label->text());
            if (needed.width() <= room.width() && needed.height() <= room.height())
                break;
        }
        if (label->font() != font)
            label->setFont(font);
        return;
    }
    const QFont font = fontForBox(base, label->text(), room.size());
    if (label->font() != font)
        label->setFont(font);
}

namespace {
// The columns of a list in one font size: figure columns as wide as their widest text, the names'
// room what is left of the viewport.
struct Columns {
    std::vector<int> widths;
    int names = 0;         // room for the name column
    int widestName = 0;    // what the longest name needs
    int widestTwoLine = 0; // what the longest name needs when broken at a blank into two lines
    int readable = 0;      // what a name needs to stay readable
    int lineHeight = 0;
};

// Text widths by font, kept from one fit to the next: from one keystroke to the next the names and
// most figures stay the same. Lists are fitted on the UI thread only.
class Widths {
public:
    explicit Widths(const QFont& font) : m_metrics(font), m_known(cache()[font.key()]) {
        // Bounded: a long session of typing measures ever new figures.
        if (m_known.size() > 8192)
            m_known.clear();
    }
    int of(const QString& text) {
        const auto known = m_known.constFind(text);
        if (known != m_known.cend())
            return *known;
        const int width = m_metrics.horizontalAdvance(text);
        m_known.insert(text, width);
        return width;
    }
    const QFontMetrics& metrics() const { return m_metrics; }

private:
    // A map: its elements stay where they are while others are added.
    static std::map<QString, QHash<QString, int>>& cache() {
        static std::map<QString, QHash<QString, int>> byFont;
        return byFont;
    }
    QFontMetrics m_metrics;
    QHash<QString, int>& m_known;
};

Columns columnsAt(const QTableWidget* list, int nameColumn, const QFont& font,
                  const QList<QPair<int, QString>>& reserve) {
    const auto text = [list](int row, int column) {
        const QTableWidgetItem* item = list->item(row, column);
        return item ? item->text() : QString();
    };
    Widths cellWidths(font);
    Widths captionWidths(headerFontOf(font));
    const QFontMetrics& cells = cellWidths.metrics();
    const QFontMetrics& captions = captionWidths.metrics();
    Columns result;
    result.widths.assign(std::size_t(list->columnCount()), 0);
    int figures = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (c == nameColumn)
            continue;
        int width = 0;
        if (const QTableWidgetItem* header = list->horizontalHeaderItem(c))
            width = captionWidths.of(header->text()) + kHeaderPadding;
        for (int row = 0; row < list->rowCount(); ++row)
            width = qMax(width, cellWidths.of(text(row, c)) + kCellPadding);
        for (const auto& [column, sample] : reserve)
            if (column == c)
                width = qMax(width, cellWidths.of(sample) + kCellPadding);
        result.widths[std::size_t(c)] = width;
        figures += width;
    }
    // The viewport less the vertical scroll bar that the rows will need.
    const int frame = 2 * list->frameWidth();
    const int rowsHeight = list->rowCount() * (cells.height() + 8) + captions.height() + 8;
    int viewport = list->width() - frame;
    if (rowsHeight > list->height() - frame)
        viewport -= list->verticalScrollBar()->sizeHint().width();
    result.names = viewport - figures;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString name = text(row, nameColumn);
        const int whole = cellWidths.of(name) + kCellPadding;
        result.widestName = qMax(result.widestName, whole);
        // The best blank to break at; a name without one (a long compound word) is broken where the
        // first line is full, which takes half its width and at most one letter more.
        int twoLines = name.indexOf(u' ') > 0 ? whole : (whole - kCellPadding + 1) / 2 + cellWidths.of(QStringLiteral("W")) + kCellPadding;
        for (qsizetype blank = name.indexOf(u' '); blank > 0; blank = name.indexOf(u' ', blank + 1))
            twoLines = qMin(twoLines, qMax(cellWidths.of(name.left(blank)), cellWidths.of(name.mid(blank + 1))) +
                                          kCellPadding);
        result.widestTwoLine = qMax(result.widestTwoLine, twoLines);
    }
    result.readable = kNameCharacters * cells.averageCharWidth();
    result.lineHeight = cells.height();
    return result;
}
} // namespace

namespace {
// The largest size from `high` down to `low` at which `fits` holds, 0 when none. A smaller font
// never leaves the names less room, so the range is halved once the largest size does not fit.
template <typename Fits> int largestFitting(int low, int high, const Fits& fits) {
    if (low > high)
        return 0;
    if (fits(high))
        return high;
    int found = 0;
    for (--high; low <= high;) {
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle)) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}
} // namespace

void fitColumns(QTableWidget* list, int nameColumn, const QFont& base,
                const QList<QPair<int, QString>>& reserve) {
    if (list->columnCount() == 0)
        return;
    const int basePixels = pixelSizeOf(base);
    std::map<int, Columns> measured;
    const auto at = [&](int pixels) -> const Columns& {
        auto found = measured.find(pixels);
        if (found == measured.end())
            found = measured.emplace(pixels, columnsAt(list, nameColumn, withPixels(base, pixels), reserve))
                        .first;
        return found->second;
    };
    // Whole names are worth a quarter of the font size, also when a long name takes two lines;
    // otherwise the largest font in which names stay readable; at the smallest font the figures
    // still get their room.
    const int quarterDown = (basePixels * 3 + 3) / 4;
    int chosen = largestFitting(quarterDown, basePixels,
                                [&](int pixels) { return at(pixels).names >= at(pixels).widestName; });
    bool twoLines = false;
    if (!chosen) {
        chosen = largestFitting(quarterDown, basePixels,
                                [&](int pixels) { return at(pixels).names >= at(pixels).widestTwoLine; });
        twoLines = chosen != 0;
    }
    if (!chosen)
        chosen = largestFitting(kMinPixelSize, basePixels,
                                [&](int pixels) { return at(pixels).names >= at(pixels).readable; });
    const int pixels = chosen ? chosen : qMin(basePixels, kMinPixelSize);
    const QFont font = withPixels(base, pixels);
    Columns columns = at(pixels);
    columns.widths[std::size_t(nameColumn)] = qMax(0, columns.names);

    if (list->font() != font || list->horizontalHeader()->font() != headerFontOf(font)) {
        list->setFont(font);
        list->horizontalHeader()->setFont(headerFontOf(font));
        list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 8);
    }
    list->setTextElideMode(Qt::ElideMiddle);
    list->setWordWrap(twoLines);
    if (twoLines && !qobject_cast<TwoLineNames*>(list->itemDelegateForColumn(nameColumn)))
        list->setItemDelegateForColumn(nameColumn, new TwoLineNames(list));
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->columnWidth(c) != columns.widths[std::size_t(c)])
            list->setColumnWidth(c, columns.widths[std::size_t(c)]);
    // A name too long for its row gets a second line; the figures beside it stay on the first.
    const int oneLine = columns.lineHeight + 8;
    Widths cellWidths(font);
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem* item = list->item(row, nameColumn);
        const bool wrapped = twoLines && item && cellWidths.of(item->text()) + kCellPadding > columns.names;
        const int height = wrapped ? oneLine + columns.lineHeight : oneLine;
        if (list->rowHeight(row) != height)
            list->setRowHeight(row, height);
    }
}

} // namespace figurefit
