/*
 * Previews what new prices do to the workspace's recipes and saves them only when the person
 * accepts. confirmAndSave picks the day to compare on and builds a catalogue of the recipe folder.
 * From these it gets a PriceChange from previewOf and one text line per new price, and then runs
 * the dialog through the Prompter. Only on acceptance does it call changeFile on the price file's
 * path, with a callback that adds every new record. The constructor lays out the price lines, a
 * summary sentence and one table row per changed recipe.
 */
#include "costing/PreisAenderung.h"

#include "controls/ScreenPlacement.h"
#include "costing/FigureTable.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace costing;

namespace {
// "Butter: 8.400 €/kg → 10.080 €/kg (+20.0 %)" for each new price, against the one it follows.
QStringList priceLines(const PriceFile& file, const std::vector<PriceRecord>& added, const QDate& date) {
    QStringList lines;
    for (const PriceRecord& record : added) {
        // Runs before changeFile, so `file` still holds the old prices, and `before` is the price
        // in force on the comparison day without the new records.
        const PriceRecord* before = file.current(record.material, date);
        const std::optional<double> was = before ? before->perKg() : std::nullopt;
        const std::optional<double> now = record.perKg();
        QString line = record.material + QStringLiteral(": ") +
                       (was ? QString::asprintf("%.3f €/kg", *was) : QStringLiteral("ohne Preis")) +
                       QStringLiteral(" → ") + (now ? QString::asprintf("%.3f €/kg", *now) : QString());
        // The percentage is appended only when both prices exist and percentText gives text for
        // them.
        if (was && now && !percentText(*was, *now).isEmpty())
            line += QStringLiteral(" (") + percentText(*was, *now) + u')';
        line += QStringLiteral(" ab ") + record.validFrom.toString(QStringLiteral("dd.MM.yyyy"));
        lines.append(line);
    }
    return lines;
}

// A lower bound is prefixed "mind.", for example "mind. 1.234 €", as the row's beforeLowerBound or
// afterLowerBound flag asks.
QString figure(double euros, bool lowerBound) {
    const QString text = QString::asprintf("%.3f €", euros);
    return lowerBound ? QStringLiteral("mind. ") + text : text;
}
} // namespace

PreisAenderung::PreisAenderung(const PriceChange& change, const QStringList& prices, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preisänderung"));
    if (parent)
        setFont(parent->font());
    auto* newPrices = new QLabel(prices.join(u'\n'), this);
    newPrices->setObjectName(QStringLiteral("prices"));
    newPrices->setWordWrap(true);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    const QString day = change.date.toString(QStringLiteral("dd.MM.yyyy"));
    // The sentence is chosen by count: 0 says no recipe changes, 1 takes the singular form, and
    // any other number fills %1.
    m_summary->setText(
        change.recipes == 0 ? QStringLiteral("Am ") + day + QStringLiteral(" ändert sich kein Rezept.")
        : change.recipes == 1
            ? QStringLiteral("Am ") + day + QStringLiteral(" ändert sich 1 Rezept:")
            : QStringLiteral("Am ") + day + QStringLiteral(" ändern sich %1 Rezepte:").arg(change.recipes));
    m_table = new FigureTable({QStringLiteral("Rezept"), QStringLiteral("Stück"), QStringLiteral("vorher"),
                               QStringLiteral("nachher"), QStringLiteral("Änderung"), QStringLiteral("%")},
                              0, this);
    m_table->setObjectName(QStringLiteral("changes"));
    QList<QStringList> rows;
    for (const ChangeRow& row : change.rows)
        rows.append({row.recipe, row.piece.isEmpty() ? QStringLiteral("je kg Teig") : row.piece,
                     figure(row.before, row.beforeLowerBound), figure(row.after, row.afterLowerBound),
                     centText(row.change()), percentText(row.before, row.after)});
    m_table->setRows(rows);
    // With no changed recipe, the table is hidden and only the summary shows.
    m_table->setVisible(!change.rows.empty());

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // Speichern is the default button and takes the focus, so Enter saves.
    m_save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newPrices);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    screenplacement::placeInDialogUnits(this, QSize(420, 260));
    screenplacement::keepOnScreen(this);
    m_save->setFocus();
}

bool PreisAenderung::confirmAndSave(QWidget* parent, const QString& recipeFolder, PriceFile& file,
                                    const std::vector<PriceRecord>& added) {
    const QDateTime now = Clock::current().now();
    // Compared on the day the newest price starts, and never before today.
    QDate date = now.date();
    for (const PriceRecord& record : added)
        date = std::max(date, record.validFrom);
    Catalogue catalogue;
    catalogue.build(recipeFolder);
    const PriceChange change = previewOf(catalogue, file, added, date);
    const QStringList lines = priceLines(file, added, date);
    // Hands the dialog to the Prompter under a name. The lambda's exec result is what comes back
    // as `answer`.
    const int answer = Prompter::current().openDialog(QStringLiteral("PreisAenderung"), [&] {
        PreisAenderung dialog(change, lines, parent);
        return dialog.exec();
    });
    if (answer != QDialog::Accepted)
        return false;
    QString message;
    // The records are added inside the callback, not to `file` directly. The change goes through
    // changeFile with the path, the time `now`, a message out-parameter and `file`.
    const bool saved = changeFile(
        PriceFile::pathIn(recipeFolder), now,
        [&](PriceFile& changed) {
            for (const PriceRecord& record : added)
                changed.add(record);
        },
        &message, &file);
    // Any message changeFile leaves is shown, whether or not `saved` is true.
    if (!message.isEmpty())
        Prompter::current().message(message);
    return saved;
}
