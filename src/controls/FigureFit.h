#pragma once
#include <QFont>
#include <QSize>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTableWidget;

// A figure is never elided or cut: figure columns and fields take the width their text needs, names
// give way, and when even that is not enough the font steps down.
namespace figurefit {

// The smallest pixel size a step-down goes to.
inline constexpr int kMinPixelSize = 9;

// Sets the font of a field or label so that its text fits inside it.
void fitText(QLineEdit* edit, const QFont& base);
void fitText(QLabel* label, const QFont& base);

// Every column except `nameColumn` as wide as its widest cell or caption (and `reserve` texts for
// columns the user types into, by column); the name column takes the rest with its texts elided in
// the middle. While that leaves names less than a few characters, the list's font steps down.
void fitColumns(QTableWidget* list, int nameColumn, const QFont& base,
                const QList<QPair<int, QString>>& reserve = {});

// The room a figure column's text has inside a column of that width.
int cellTextRoom(int columnWidth);

} // namespace figurefit
