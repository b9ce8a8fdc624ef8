/*
 * Dialog that imports a supplier's CSV price list. open asks for a file, refuses anything that is
 * not a file or is larger than kMaxListBytes, reads all of it and runs the dialog. The constructor
 * parses the CSV once, loads the price file and builds the list of materials. It fills three
 * column choosers from the header row with guessed columns, then reads the rows. readRows rebuilds
 * m_import with priceimport::read, and showRows shows that result in the table and a summary line.
 * showRow fills the chooser for the current row while m_filling is set. materialChosen and
 * acceptToggled change one row through choose or accept and then show the rows again. accept
 * collects the taken records and closes only after PreisAenderung::confirmAndSave has saved them.
 */
#include "costing/PreisImport.h"

#include "controls/ScreenPlacement.h"
#include "costing/CostWalk.h"
#include "costing/FigureTable.h"
#include "costing/PreisAenderung.h"
#include "platform/Clock.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeGraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

using namespace costing;
using namespace costing::priceimport;

namespace {
const QColor kWarning(170, 30, 30);
// A price list is a few hundred rows; a larger file is not one.
constexpr qint64 kMaxListBytes = 16 * 1024 * 1024;
// Always the first entry of m_material, at index 0, and read as "no material".
const QString kNoMaterial = QStringLiteral("– keiner –");

// Column 2 with the header "Preis" gives "3: Preis". A column past the header gets an empty name
// through value().
QString columnText(const QStringList& header, int column) {
    return QString::number(column + 1) + QStringLiteral(": ") + header.value(column);
}
} // namespace

// Checked in this order: problem, no material, unchanged, accepted, suggested. A problem is cut
// before its first " (", and a problem without one is kept whole, since left(-1) returns the full
// text.
QString PreisImport::stateText(const Row& row) {
    if (!row.problem.isEmpty())
        return row.problem.left(row.problem.indexOf(QStringLiteral(" (")));
    if (row.material.isEmpty())
        return row.match == Match::Ambiguous ? QStringLiteral("mehrdeutig – wählen")
                                             : QStringLiteral("kein Rohstoff");
    if (row.unchanged)
        return QStringLiteral("unverändert");
    if (row.accepted)
        return QStringLiteral("wird übernommen");
    return row.match == Match::Suggested ? QStringLiteral("Vorschlag – bestätigen")
                                         : QStringLiteral("nicht übernommen");
}

PreisImport::PreisImport(const QString& path, const QByteArray& bytes, const QString& recipeFolder,
                         const QString& user, QWidget* parent)
    : QDialog(parent), m_folder(recipeFolder), m_user(user), m_csv(csv::read(bytes)) {
    setWindowTitle(QStringLiteral("Preisliste importieren – ") + paths::fileName(path));
    if (parent)
        setFont(parent->font());
    m_fileLine = new QLabel(this);
    m_fileLine->setObjectName(QStringLiteral("fileLine"));
    m_fileLine->setWordWrap(true);
    if (m_file.load(PriceFile::pathIn(recipeFolder)) == PriceFile::Status::Damaged) {
        m_fileLine->setText(m_file.damagedLine(PriceFile::pathIn(recipeFolder)));
        QPalette palette = m_fileLine->palette();
        palette.setColor(QPalette::WindowText, kWarning);
        m_fileLine->setPalette(palette);
    } else {
        m_fileLine->hide();
    }
    Catalogue catalogue;
    catalogue.build(recipeFolder);
    CostWalk walk(catalogue, m_file, Clock::current().now().date());
    m_materials = walk.rawMaterials();
    for (const QString& priced : m_file.materials())
        if (std::none_of(m_materials.begin(), m_materials.end(),
                         [&](const QString& n) { return recipes::nameKey(n) == recipes::nameKey(priced); }))
            m_materials.append(priced);
    m_materials = sortedForChooser(m_materials);

    auto* source =
        new QLabel(nativepaths::shown(path) +
                       (m_csv.windows1252 ? QStringLiteral(" (Windows-1252") : QStringLiteral(" (UTF-8")) +
                       QStringLiteral(", Trennzeichen \"") + m_csv.separator + QStringLiteral("\")"),
                   this);
    source->setWordWrap(true);
    // The first CSV row is the header. With no rows at all, the choosers offer no columns, and the
    // pack chooser offers only its "keine" entry.
    const QStringList header = m_csv.rows.isEmpty() ? QStringList() : m_csv.rows.first().cells;
    m_nameColumn = new QComboBox(this);
    m_nameColumn->setObjectName(QStringLiteral("nameColumn"));
    m_packColumn = new QComboBox(this);
    m_packColumn->setObjectName(QStringLiteral("packColumn"));
    m_priceColumn = new QComboBox(this);
    m_priceColumn->setObjectName(QStringLiteral("priceColumn"));
    // The pack chooser alone starts with an entry whose data is -1, meaning prices per kilogram.
    // In every chooser, the other entries carry the column index as data.
    m_packColumn->addItem(QStringLiteral("– keine: Preis je kg –"), -1);
    for (int c = 0; c < header.size(); ++c)
        for (QComboBox* box : {m_nameColumn, m_packColumn, m_priceColumn})
            box->addItem(columnText(header, c), c);
    const Columns guessed = guessColumns(header);
    // A name or price guess of -1 falls back to column 0. A pack guess of -1 selects the "keine"
    // entry.
    m_nameColumn->setCurrentIndex(m_nameColumn->findData(std::max(0, guessed.name)));
    m_packColumn->setCurrentIndex(m_packColumn->findData(guessed.pack));
    m_priceColumn->setCurrentIndex(m_priceColumn->findData(std::max(0, guessed.price)));
    for (QComboBox* box : {m_nameColumn, m_packColumn, m_priceColumn}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    // The supplier starts as the file name without its last extension, so "liste.csv" gives
    // "liste".
    m_supplier = new QLineEdit(QFileInfo(path).completeBaseName(), this);
    m_supplier->setObjectName(QStringLiteral("supplier"));
    m_from = new QDateEdit(Clock::current().now().date(), this);
    m_from->setObjectName(QStringLiteral("from"));
    m_from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_from->setCalendarPopup(true);

    m_table =
        new FigureTable({QStringLiteral("Zeile"), QStringLiteral("In der Liste"), QStringLiteral("Packung"),
                         QStringLiteral("Preis"), QStringLiteral("Rohstoff"), QStringLiteral("Stand")},
                        1, this);
    m_table->setObjectName(QStringLiteral("rows"));
    m_material = new QComboBox(this);
    m_material->setObjectName(QStringLiteral("material"));
    m_material->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_material->setMinimumContentsLength(16);
    m_accept = new QCheckBox(QStringLiteral("Ü&bernehmen"), this);
    m_accept->setObjectName(QStringLiteral("accept"));
    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setWordWrap(true);

    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    auto* columns = new QGridLayout;
    columns->addWidget(caption(QStringLiteral("&Name"), m_nameColumn), 0, 0);
    columns->addWidget(m_nameColumn, 0, 1);
    columns->addWidget(caption(QStringLiteral("Pa&ckung"), m_packColumn), 0, 2);
    columns->addWidget(m_packColumn, 0, 3);
    columns->addWidget(caption(QStringLiteral("Pr&eis"), m_priceColumn), 0, 4);
    columns->addWidget(m_priceColumn, 0, 5);
    columns->addWidget(caption(QStringLiteral("&Lieferant"), m_supplier), 1, 0);
    columns->addWidget(m_supplier, 1, 1, 1, 3);
    columns->addWidget(caption(QStringLiteral("Gültig &ab"), m_from), 1, 4);
    columns->addWidget(m_from, 1, 5);
    for (int c : {1, 3, 5})
        columns->setColumnStretch(c, 1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(caption(QStringLiteral("&Rohstoff der Zeile"), m_material));
    choice->addWidget(m_material, 1);
    choice->addWidget(m_accept);

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("&Vorschau und Speichern …"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // The save button does not become the default when it takes the focus.
    m_save->setAutoDefault(false);
    // Connected to PreisImport::accept rather than QDialog::accept, so the button first runs the
    // preview and the save.
    connect(buttons, &QDialogButtonBox::accepted, this, &PreisImport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileLine);
    layout->addWidget(source);
    layout->addLayout(columns);
    layout->addWidget(caption(QStringLiteral("&Zeilen der Liste"), m_table));
    layout->addWidget(m_table, 1);
    layout->addLayout(choice);
    layout->addWidget(m_problems);
    layout->addWidget(buttons);

    // Connected after the choosers got their starting columns, so the setup does not trigger
    // readRows; it runs once below.
    for (QComboBox* box : {m_nameColumn, m_packColumn, m_priceColumn})
        connect(box, &QComboBox::currentIndexChanged, this, &PreisImport::readRows);
    connect(m_table, &QTableWidget::currentCellChanged, this, &PreisImport::showRow);
    connect(m_material, &QComboBox::currentIndexChanged, this, &PreisImport::materialChosen);
    connect(m_accept, &QCheckBox::toggled, this, &PreisImport::acceptToggled);
    readRows();
    screenplacement::placeInDialogUnits(this, QSize(480, 330));
    screenplacement::keepOnScreen(this);
    m_table->setFocus();
}

bool PreisImport::open(QWidget* parent, const QString& recipeFolder, const QString& user) {
    const QString path =
        Prompter::current().chooseFile(QStringLiteral("Preisliste öffnen"), QDir::homePath(),
                                       QStringLiteral("Preislisten (*.csv *.txt);;Alle Dateien (*)"));
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    // The type and size are checked before anything is read, so a file above 16 MiB is never
    // loaded.
    if (nativepaths::kindOf(path) != nativepaths::Kind::File || QFileInfo(path).size() > kMaxListBytes ||
        !nativepaths::readWhole(path, bytes)) {
        Prompter::current().message(QStringLiteral("Die Preisliste lässt sich nicht lesen:\r\n") +
                                    nativepaths::shown(path));
        return false;
    }
    // True only when the dialog ends accepted, which PreisImport::accept allows only after a save.
    return Prompter::current().openDialog(QStringLiteral("PreisImport"), [&] {
        PreisImport dialog(path, bytes, recipeFolder, user, parent);
        return dialog.exec();
    }) == QDialog::Accepted;
}

void PreisImport::readRows() {
    const Columns columns{m_nameColumn->currentData().toInt(), m_packColumn->currentData().toInt(),
                          m_priceColumn->currentData().toInt()};
    m_import = read(m_csv, columns, m_materials, m_file, m_from->date());
    // The column problem is appended after read, so the summary line lists it together with the
    // row problems.
    if (!columns.complete())
        m_import.problems.append(QStringLiteral("Name, Packung und Preis brauchen je eine eigene Spalte"));
    showRows();
}

void PreisImport::showRows() {
    QList<QStringList> rows;
    for (const Row& row : m_import.rows)
        rows.append(
            {QString::number(row.line), row.name, row.packText, row.priceText, row.material, stateText(row)});
    {
        // Refilled in place: the row stays current, and the controls below keep the focus.
        const QSignalBlocker quiet(m_table);
        m_table->setRows(rows);
    }
    const QStringList lines = problemLines(m_import);
    int taken = 0;
    // taken() counts the rows that will be imported, for the "x von y" summary.
    for (const Row& row : m_import.rows)
        taken += row.taken() ? 1 : 0;
    QString text = QStringLiteral("%1 von %2 Zeilen werden übernommen.").arg(taken).arg(m_import.rows.size());
    if (!lines.isEmpty())
        text += QStringLiteral(" Nicht übernommen: ") + lines.join(QStringLiteral("; "));
    m_problems->setText(text);
    // The table's signals are blocked while it is refilled, so the controls below are refreshed by
    // this explicit call.
    showRow();
}

void PreisImport::showRow() {
    const int index = m_table->currentRow();
    const bool valid = index >= 0 && index < int(m_import.rows.size());
    // m_filling stays true until return. While clear, addItems, setCurrentIndex and setChecked
    // emit signals, materialChosen and acceptToggled return early and leave the row unchanged.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_material->clear();
    m_material->addItem(kNoMaterial);
    m_material->setEnabled(valid);
    m_accept->setEnabled(valid);
    if (!valid) {
        m_accept->setChecked(false);
        return;
    }
    const Row& row = m_import.rows[std::size_t(index)];
    // The likely ones first, then every raw material of the workspace.
    QStringList names = row.candidates;
    for (const QString& name : m_materials)
        if (!names.contains(name))
            names.append(name);
    m_material->addItems(names);
    // A material that is not in the list, including an empty one, gives -1 and selects "– keiner
    // –".
    m_material->setCurrentIndex(std::max(0, m_material->findText(row.material, Qt::MatchExactly)));
    m_accept->setChecked(row.accepted);
}

void PreisImport::materialChosen() {
    const int index = m_table->currentRow();
    if (m_filling || index < 0 || index >= int(m_import.rows.size()))
        return;
    // Index 0 is kNoMaterial, which is passed on as an empty name.
    const QString material = m_material->currentIndex() > 0 ? m_material->currentText() : QString();
    choose(m_import, std::size_t(index), material, m_file, m_from->date());
    showRows();
}

void PreisImport::acceptToggled(bool on) {
    const int index = m_table->currentRow();
    if (m_filling || index < 0 || index >= int(m_import.rows.size()))
        return;
    // Qualified with priceimport:: because inside the class, the name accept refers to the
    // dialog's own member.
    priceimport::accept(m_import, std::size_t(index), on, m_file, m_from->date());
    showRows();
}

void PreisImport::accept() {
    // Every taken row becomes a record with the dialog's date and supplier, one stamp and the
    // user.
    const std::vector<PriceRecord> taken =
        records(m_import, m_from->date(), m_supplier->text(), stampText(Clock::current().now()), m_user);
    if (taken.empty()) {
        Prompter::current().message(
            QStringLiteral("Keine Zeile wird übernommen: wähle und bestätige die Rohstoffe "
                           "der Zeilen, deren Preise gelten sollen."));
        return;
    }
    // When the preview is cancelled or the save fails, the dialog stays open with all row choices
    // kept.
    if (PreisAenderung::confirmAndSave(this, m_folder, m_file, taken))
        QDialog::accept();
}
