/*
 * Shows a recipe's current state and its kept versions, newest first, each with who saved it and a
 * summary of what changed against the state before it. fillList fills m_versions from listVersions
 * and builds m_states from it in the same order, so a list row, a combo index and an entry of
 * m_states all mean the same version. Choosing a row points the left combo at the row below and
 * the right combo at the chosen row, then redraws the side-by-side comparison once. Restore asks
 * first, hands the version to versions::restore, and closes the dialog as accepted only when that
 * succeeds.
 */
#include "versions/Versionen.h"

#include "controls/ScreenPlacement.h"
#include "platform/Clock.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/RecipeFile.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Colours for the comparison: a changed row is yellow across all three cells, an added row only in
// the mark and right cells, a removed row only in the left and mark cells, and a header row is
// bold on grey.
const QColor kChanged(255, 236, 150);
const QColor kAdded(190, 240, 190);
const QColor kRemoved(255, 200, 200);
const QColor kHeader(225, 228, 234);
// The middle column holds only the mark, so it is sized to its contents while the two sides
// stretch.
constexpr int kMarkColumn = 1;

// Removes as many characters from the end of the shown name as the recipe extension has.
QString recipeName(const QString& path) {
    return nativepaths::shown(paths::fileName(path)).chopped(recipefile::kExtension.size());
}

// Leaving out ItemIsEditable makes every cell read-only but still selectable.
QTableWidgetItem* item(const QString& text) {
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}
} // namespace

Versionen::Versionen(const QString& recipePath, const QString& user, QWidget* parent)
    : QDialog(parent), m_recipePath(recipePath), m_user(user) {
    setWindowTitle(QStringLiteral("Versionen: ") + recipeName(recipePath));
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("versions"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Gespeichert"), QStringLiteral("von"), QStringLiteral("Was sich geändert hat")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideRight);

    m_older = new QComboBox(this);
    m_older->setObjectName(QStringLiteral("older"));
    m_newer = new QComboBox(this);
    m_newer->setObjectName(QStringLiteral("newer"));
    for (QComboBox* box : {m_older, m_newer})
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // The older state, a mark that needs no colour, the newer state.
    m_comparison = new QTableWidget(0, 3, this);
    m_comparison->setObjectName(QStringLiteral("comparison"));
    m_comparison->verticalHeader()->hide();
    m_comparison->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_comparison->horizontalHeader()->setSectionResizeMode(kMarkColumn, QHeaderView::ResizeToContents);
    m_comparison->setSelectionMode(QAbstractItemView::NoSelection);
    // One line of the file per row, all rows alike, as in the editor.
    m_comparison->setWordWrap(false);
    m_comparison->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_restore = new QPushButton(QStringLiteral("&Wiederherstellen"), this);
    m_restore->setObjectName(QStringLiteral("restore"));
    m_close = new QPushButton(QStringLiteral("Schließen"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 2);
    auto* choose = new QGridLayout;
    choose->addWidget(new QLabel(QStringLiteral("Vergleichen: links"), this), 0, 0);
    choose->addWidget(m_older, 0, 1);
    choose->addWidget(new QLabel(QStringLiteral("rechts"), this), 0, 2);
    choose->addWidget(m_newer, 0, 3);
    choose->setColumnStretch(1, 1);
    choose->setColumnStretch(3, 1);
    layout->addLayout(choose);
    layout->addWidget(m_comparison, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(QStringLiteral("± geändert (gelb), + neu (grün), \u2212 weg (rot), ↕ verschoben"), this),
        1);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // The list and combos are filled before the signals are connected, so filling them calls
    // neither rowChosen nor showComparison.
    fillList();
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &Versionen::rowChosen);
    connect(m_older, &QComboBox::currentIndexChanged, this, &Versionen::showComparison);
    connect(m_newer, &QComboBox::currentIndexChanged, this, &Versionen::showComparison);
    connect(m_restore, &QPushButton::clicked, this, &Versionen::restoreChosen);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The current recipe against the newest version.
    if (m_list->rowCount() > 0)
        m_list->selectRow(0);
    // Also runs when the list is empty, so the restore button starts disabled. With a row
    // selected, selectRow has already run it once through the signal; the second run gives the
    // same result.
    rowChosen();
    screenplacement::place(this, QSize(1400, 900));
}

// True only after a restore, because only restoreChosen accepts the dialog; Close and the window's
// own close reject it.
bool Versionen::open(QWidget* parent, const QString& recipePath, const QString& user) {
    return Prompter::current().openDialog(QStringLiteral("Versionen"), [&] {
        Versionen dialog(recipePath, user, parent);
        if (parent)
            dialog.setFont(parent->font());
        return dialog.exec();
    }) == QDialog::Accepted;
}

// Text that is no stamp is shown as it stands. dayOfWeek counts Monday as 1 and Sunday as 7, so
// one is subtracted to index the table.
QString Versionen::shownTime(const QString& savedAt) {
    const QDateTime at = QDateTime::fromString(savedAt, recipefile::kStampFormat);
    if (!at.isValid())
        return savedAt;
    static const char* const days[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    return QString::fromLatin1(days[at.date().dayOfWeek() - 1]) + u' ' +
           at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString Versionen::restoreQuestion(const versions::Version& version) {
    return QStringLiteral("Soll die Fassung vom ") + shownTime(version.savedAt) + QStringLiteral(" von ") +
           version.savedBy +
           QStringLiteral(
               " wieder das aktuelle Rezept werden?\r\nDas jetzige Rezept bleibt als Version erhalten.");
}

// States are newest first, so the state before a row is at row + 1. With three states, row 2 gives
// 3 >= 3, and the oldest row shows kFirstState.
QString Versionen::summaryAt(int row) const {
    const auto index = std::size_t(row);
    if (index + 1 >= m_states.size())
        return versions::kFirstState;
    return versions::summary(m_states[index + 1], m_states[index]);
}

void Versionen::fillList() {
    m_versions = versions::listVersions(m_recipePath);
    m_states.clear();
    // Built once for each filling and shared by every stateOfFile call, with one state made per
    // version in list order.
    versions::BaseHistory bases(versions::workspaceFolderOf(m_recipePath));
    for (const versions::Version& version : m_versions)
        m_states.push_back(versions::stateOfFile(version.path, bases, version.picture, version.current));
    m_title->setText(QStringLiteral("Versionen von ") + recipeName(m_recipePath) +
                     QStringLiteral(", die neueste zuerst. Jede Zeile sagt, wer sie gespeichert hat und was "
                                    "sich gegenüber der Fassung davor geändert hat."));
    m_list->setRowCount(int(m_versions.size()));
    // Blocked so each clear and addItem does not call showComparison.
    const QSignalBlocker olderBlock(m_older);
    const QSignalBlocker newerBlock(m_newer);
    m_older->clear();
    m_newer->clear();
    for (int row = 0; row < int(m_versions.size()); ++row) {
        const versions::Version& version = m_versions[std::size_t(row)];
        const QString when =
            shownTime(version.savedAt) + (version.current ? QStringLiteral(" (aktuell)") : QString());
        m_list->setItem(row, 0, item(when));
        m_list->setItem(row, 1, item(version.savedBy));
        const QString changed = summaryAt(row);
        m_list->setItem(row, 2, item(changed));
        m_list->item(row, 2)->setToolTip(changed);
        m_older->addItem(when + QStringLiteral(" – ") + version.savedBy);
        m_newer->addItem(when + QStringLiteral(" – ") + version.savedBy);
    }
}

void Versionen::rowChosen() {
    const QList<QTableWidgetItem*> chosen = m_list->selectedItems();
    const int row = chosen.isEmpty() ? -1 : chosen.first()->row();
    // A row below the top is always a kept version. The top row can also be one when the recipe
    // file itself is missing; front() is reached only when row is 0, so the list is not empty.
    m_restore->setEnabled(row > 0 || (row == 0 && !m_versions.front().current));
    if (row < 0)
        return;
    // What that state changed: the one before it on the left, the state itself on the right.
    const QSignalBlocker olderBlock(m_older);
    const QSignalBlocker newerBlock(m_newer);
    // The oldest row has no state before it; min keeps the index in range. With 4 rows, row 3
    // gives min(4, 3) = 3, so that state is compared with itself.
    m_older->setCurrentIndex(std::min(row + 1, m_list->rowCount() - 1));
    m_newer->setCurrentIndex(row);
    showComparison();
}

void Versionen::showComparison() {
    const int left = m_older->currentIndex();
    const int right = m_newer->currentIndex();
    // The old rows go first, so when either combo has nothing chosen (index -1) the table stays
    // empty.
    m_comparison->setRowCount(0);
    if (left < 0 || right < 0)
        return;
    m_comparison->setHorizontalHeaderLabels({m_older->currentText(), QString(), m_newer->currentText()});
    // Combo indices are used directly as indices into m_states, which fillList keeps in step with
    // the combos.
    const auto rows = versions::compare(m_states[std::size_t(left)], m_states[std::size_t(right)]);
    m_comparison->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const versions::Row& row = rows[std::size_t(r)];
        QTableWidgetItem* a = item(row.left);
        QTableWidgetItem* mark = item(versions::markText(row.mark));
        QTableWidgetItem* b = item(row.right);
        mark->setTextAlignment(Qt::AlignCenter);
        // Read aloud the same from every cell of a changed row.
        if (const QString spoken = versions::accessibleText(row); !spoken.isEmpty())
            for (QTableWidgetItem* cell : {a, mark, b})
                cell->setData(Qt::AccessibleTextRole, spoken);
        switch (row.mark) {
        case versions::Mark::Header: {
            QFont bold = font();
            bold.setBold(true);
            for (QTableWidgetItem* cell : {a, mark, b}) {
                cell->setFont(bold);
                cell->setBackground(kHeader);
            }
            break;
        }
        case versions::Mark::Changed:
            for (QTableWidgetItem* cell : {a, mark, b})
                cell->setBackground(kChanged);
            break;
        case versions::Mark::Added:
            mark->setBackground(kAdded);
            b->setBackground(kAdded);
            break;
        case versions::Mark::Removed: {
            a->setBackground(kRemoved);
            mark->setBackground(kRemoved);
            QFont struck = font();
            struck.setStrikeOut(true);
            a->setFont(struck);
            break;
        }
        case versions::Mark::Moved:
        case versions::Mark::Same:
            break;
        }
        m_comparison->setItem(r, 0, a);
        m_comparison->setItem(r, kMarkColumn, mark);
        m_comparison->setItem(r, 2, b);
    }
    // Rows are fixed in height, so one font line plus 6 pixels sets them all alike.
    m_comparison->verticalHeader()->setDefaultSectionSize(m_comparison->fontMetrics().height() + 6);
}

void Versionen::restoreChosen() {
    const QList<QTableWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty())
        return;
    // List rows and m_versions share indices.
    const versions::Version& version = m_versions[std::size_t(chosen.first()->row())];
    // The current state cannot replace itself; the button is already disabled for it, but the
    // chosen row is checked again here.
    if (version.current)
        return;
    Prompter& prompter = Prompter::current();
    if (!prompter.question(restoreQuestion(version), QStringLiteral("Wiederherstellen")))
        return;
    QString message;
    // On failure the reason is shown and the dialog stays open with its list unchanged; on success
    // it closes as accepted.
    if (!versions::restore(m_recipePath, version, m_user, Clock::current().now(), &message)) {
        prompter.message(message);
        return;
    }
    accept();
}
