// The recipe view of the main window: showing, scaling, piece counts, notes, remembered amounts.
#include "app/CMehloraDlg.h"

#include "app/MessageArea.h"
#include "controls/FigureFit.h"
#include "controls/SStatusPic.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "recipes/RecipeFile.h"
#include "view/PictureView.h"
#include "view/Scaling.h"
#include "view/rechner.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

namespace {
// Red lamp: amounts were scaled and are not yet remembered.
const QColor kScaledLamp(255, 25, 30);
// Green lamp: the amounts were stored by rememberAmounts.
const QColor kRememberedLamp(51, 235, 51);
// The same grey setShadedCell uses for odd rows.
const QColor kOddRow(245, 245, 245);

// Unlike setShadedCell, no shading is applied and the text is always written.
void setCell(QTableWidget* list, int row, int column, const QString& text) {
    QTableWidgetItem* item = list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        list->setItem(row, column, item);
    }
    item->setText(text);
}

// A missing item reads as empty text, so callers treat absent cells as empty.
QString cellText(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

// Empty when the line has no weight text; otherwise grams as kilograms, e.g. 1500 g gives
// kgText(1.5).
QString weightCell(const Rezeptur& line) {
    return line.weightText.isEmpty() ? QString() : scaling::kgText(float(line.grams) / 1000.0f);
}

// One entry per row, empty cells included, so positions match row numbers.
QStringList columnTexts(const QTableWidget* list, int column) {
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row)
        cells.append(cellText(list, row, column));
    return cells;
}
} // namespace

void CMehloraDlg::setAmountText(const QString& text) { m_amount->setText(text); }

// Column 2 holds the typed piece counts and column 3 the unit texts.
QStringList CMehloraDlg::pieceCells() const { return columnTexts(m_weighingList, 2); }

QStringList CMehloraDlg::unitCells() const { return columnTexts(m_weighingList, 3); }

const RezeptNamen& CMehloraDlg::entryOf(const QString& shownName) const {
    return m_catalogue.at(m_catalogue.findShown(shownName));
}

void CMehloraDlg::clearShownRecipe() {
    // Stopped first, so a pending remember cannot store the cleared, empty cells.
    m_rememberTimer->stop();
    m_ingredients.clear();
    m_weighings.clear();
    m_notesText.clear();
    m_baseRecipe.clear();
    m_baseTotal = 0.0f;
    m_generalTolerance = 0.0f;
    m_pieceEditor->hide();
    m_editing = false;
    m_weighingList->setRowCount(0);
    m_ingredientList->setRowCount(0);
    // The scaled result is reset before showExtraColumns, so the extra columns and batch message
    // are rebuilt from nothing.
    m_scaled = {};
    showExtraColumns();
    m_total->clear();
    {
        // Signals are blocked, so clearing the field reaches no handler connected to its text.
        const QSignalBlocker quiet(m_amount);
        m_amount->clear();
    }
    m_allergenLines.clear();
    setNotesArea(QString());
    m_picturePath.clear();
    m_picture->clear();
}

void CMehloraDlg::showRecipe(const QString& name) {
    m_status->clear();
    hideSplash();
    const RezeptNamen& entry = entryOf(name);
    const recipefile::ReadResult read = recipefile::readRecipeFile(entry.path);
    // An unreadable file shows a message and leaves the shown recipe as it was.
    if (read.status == recipefile::ReadResult::Status::CannotOpen) {
        Prompter::current().message(QStringLiteral("konnte\r") + nativepaths::shown(entry.path) +
                                    QStringLiteral("\rnicht öffnen"));
        return;
    }
    // A file that is not a recipe is dropped silently; the shown recipe stays.
    if (read.status == recipefile::ReadResult::Status::NotRecipe)
        return;
    const RecipeFileData& data = read.data;
    m_pieceEditor->hide();
    m_editing = false;
    // The new recipe's picture is drawn when the box is left; the old one goes now.
    m_picture->clearToFace();
    m_picturePath = pictureOf(entry);

    QString info = data.savedBy + u' ';
    if (!data.baseRecipe.isEmpty())
        info += QStringLiteral(" Grundrezept:") + data.baseRecipe;
    m_info->setText(info);
    figurefit::fitText(m_info, font());
    m_baseRecipe = data.baseRecipe;

    scaling::WeighingRows weighingRows = scaling::weighingRows(data.weighingLines);
    m_weighings = std::move(weighingRows.weighings);
    // Clearing to 0 rows first drops the old items, so every row is rebuilt from the new data.
    m_weighingList->setRowCount(0);
    m_weighingList->setRowCount(int(m_weighings.size()));
    for (int row = 0; row < int(m_weighings.size()); ++row) {
        setCell(m_weighingList, row, 0, QString());
        setCell(m_weighingList, row, 1, m_weighings[std::size_t(row)].name);
        setCell(m_weighingList, row, 2, QString());
        setCell(m_weighingList, row, 3, weighingRows.unitTexts[row]);
        for (int column = 0; column < 4; ++column)
            m_weighingList->item(row, column)->setTextAlignment(Qt::AlignCenter);
    }

    m_ingredients = data.ingredients();
    // The old recipe's dough yield row goes with it.
    m_ingredientList->setRowCount(0);
    m_ingredientList->setRowCount(int(m_ingredients.size()));
    for (int row = 0; row < int(m_ingredients.size()); ++row) {
        setCell(m_ingredientList, row, 0, m_ingredients[std::size_t(row)].name);
        setCell(m_ingredientList, row, 1, weightCell(m_ingredients[std::size_t(row)]));
        if (row % 2 == 1)
            for (int column = 0; column < 2; ++column)
                m_ingredientList->item(row, column)->setBackground(kOddRow);
    }

    m_generalTolerance = data.generalTolerance();
    m_notesText.clear();
    // Each notes line ends with "\r", the break the notes area uses.
    for (const QString& line : data.notesLines)
        m_notesText += line + u'\r';
    setNotesArea(m_notesText);

    // Scaling by 1 fills the weights as written; the returned total becomes the amount shown and
    // the reference parseAmount gets.
    m_baseTotal = scale(1.0f);
    setAmountText(scaling::amountFieldText(m_baseTotal));

    // A recipe outside the base folder takes values from its base recipe, after which weights and
    // the base total are computed again. If the base cannot be read, a message is shown and the
    // recipe keeps its own values.
    if (!Catalogue::inBaseFolder(entry.path)) {
        const RezeptNamen& base = m_catalogue.at(m_catalogue.findRecipe(data.baseRecipe));
        const recipefile::ReadResult baseRead = recipefile::readBaseRecipeFile(base.path);
        if (baseRead.status == recipefile::ReadResult::Status::Ok) {
            recipefile::applyBaseRecipe(m_ingredients, baseRead.data);
            for (int row = 0; row < int(m_ingredients.size()); ++row)
                setCell(m_ingredientList, row, 1, weightCell(m_ingredients[std::size_t(row)]));
            m_baseTotal = scale(1.0f);
            setAmountText(scaling::amountFieldText(m_baseTotal));
        } else {
            Prompter::current().message(QStringLiteral("Konnte Grundrezept\r") +
                                        nativepaths::shown(base.path) + QStringLiteral("\rnicht öffnen"));
        }
    }
    m_allergenLines =
        m_hooks.allergenLines ? m_hooks.allergenLines(this, m_catalogue.findShown(name)) : QStringList();
    showNotesArea();
    // Remembered piece counts and amount take over from the base amount just set.
    restoreRemembered(name);
    Q_EMIT recipeShown(name);
}

float CMehloraDlg::scale(float factor) {
    // Each scaling restarts the remember countdown, so amounts are stored only after
    // m_periods.remember ms without another change.
    m_rememberTimer->start(m_periods.remember);
    m_lamp->setLampColour(kScaledLamp);
    m_scaled = scaling::scale(m_ingredients, m_weighings, m_generalTolerance, factor);
    const scaling::Scaled& scaled = m_scaled;
    // Writes stop at the shorter of the scaled cells and the list rows.
    for (int row = 0; row < int(scaled.weightCells.size()) && row < m_ingredientList->rowCount(); ++row)
        setCell(m_ingredientList, row, 1, scaled.weightCells[row]);
    for (int row = 0; row < int(scaled.pieceCells.size()) && row < m_weighingList->rowCount(); ++row)
        setCell(m_weighingList, row, 0, scaled.pieceCells[row]);
    // Three decimals: 12.5 kg shows as "12.500".
    m_total->setText(QString::asprintf("%.3f", double(scaled.totalKg)));
    showExtraColumns();
    fitFigures();
    notesCalculator();
    return scaled.totalKg;
}

void CMehloraDlg::amountChanged(const QString& text) {
    // The text is fitted only once the controls are ready.
    if (m_controlsReady)
        figurefit::fitText(m_amount, m_font);
    // parseAmount decides: scale by a factor, show row numbers, or do nothing.
    const scaling::AmountRequest request = scaling::parseAmount(text, m_ingredients, m_baseTotal);
    switch (request.kind) {
    case scaling::AmountRequest::Kind::Scale:
        scale(request.factor);
        break;
    case scaling::AmountRequest::Kind::CountRows:
        countRows();
        break;
    case scaling::AmountRequest::Kind::Nothing:
        break;
    }
}

void CMehloraDlg::countRows() {
    // The ingredients only: a dough yield row below them is no ingredient.
    for (int row = 0; row < int(m_ingredients.size()) && row < m_ingredientList->rowCount(); ++row)
        setCell(m_ingredientList, row, 1, QString::asprintf("%d", row + 1));
}

void CMehloraDlg::writeAmountFromPieces() {
    setAmountText(scaling::amountFieldText(
        scaling::amountFromPieces(m_weighings, pieceCells(), unitCells(), m_generalTolerance)));
}

void CMehloraDlg::startPieceEdit(int row, bool selectAll) {
    // Rows out of range are ignored.
    if (row < 0 || row >= m_weighingList->rowCount())
        return;
    m_editing = true;
    m_editRow = row;
    // The flag keeps piecesChanged from treating this programmatic text as typing.
    m_ignoreEditorChange = true;
    m_pieceEditor->setText(cellText(m_weighingList, row, 2));
    m_ignoreEditorChange = false;
    QTableWidgetItem* item = m_weighingList->item(row, 2);
    // The cell is scrolled into view first, so its rectangle is visible when the editor is placed
    // over it.
    m_weighingList->scrollToItem(item);
    m_pieceEditor->setGeometry(m_weighingList->visualItemRect(item));
    m_pieceEditor->show();
    m_pieceEditor->setFocus();
    if (selectAll)
        m_pieceEditor->selectAll();
    else
        m_pieceEditor->setCursorPosition(int(m_pieceEditor->text().size()));
    m_weighingList->selectRow(row);
    // A typed kilogram amount stays until a piece count is actually given.
    if (!pieceCells().join(QString()).trimmed().isEmpty())
        writeAmountFromPieces();
}

// Ignored while the editor text is being set by code or while no edit runs.
void CMehloraDlg::piecesChanged(const QString& typed) {
    if (m_ignoreEditorChange || !m_editing)
        return;
    QString text = typed;
    // A comma is taken as a decimal point.
    text.replace(u',', u'.');
    // A "+" or "-" sends the text to the calculator. The result replaces both the editor and the
    // cell text, and editing restarts with the cursor at the end.
    if (text.contains(u'+') || text.contains(u'-')) {
        const QString result = rechner::calculate(text, m_font, this);
        m_ignoreEditorChange = true;
        m_pieceEditor->setText(result);
        m_ignoreEditorChange = false;
        setCell(m_weighingList, m_editRow, 2, result);
        startPieceEdit(m_editRow, false);
        writeAmountFromPieces();
        return;
    }
    setCell(m_weighingList, m_editRow, 2, text);
    writeAmountFromPieces();
    fitFigures(); // the amount may not have changed, the typed count has
}

void CMehloraDlg::finishPieceEdit() {
    // Text is committed only for a valid row under edit; the editor is always hidden.
    if (m_editing && m_editRow >= 0 && m_editRow < m_weighingList->rowCount()) {
        QString text = m_pieceEditor->text();
        text.replace(u',', u'.');
        setCell(m_weighingList, m_editRow, 2, text);
    }
    m_pieceEditor->hide();
    m_editing = false;
}

QString CMehloraDlg::recipeNotes() const {
    const QString notes = scaling::calculateNotes(m_notesText, pieceCells());
    // The batch line follows the notes as a new line when there is one.
    return m_batchLine.isEmpty() ? notes : appendMessageText(notes, m_batchLine, false);
}

void CMehloraDlg::notesCalculator() { setNotesArea(recipeNotes()); }

void CMehloraDlg::rememberAmounts() {
    // Also stopped here because F3 calls this directly.
    m_rememberTimer->stop();
    const QString name = selectedRecipeName();
    // With no selected recipe nothing is stored and the lamp stays red.
    if (name.isEmpty())
        return;
    m_lamp->setLampColour(kRememberedLamp);
    m_recent.remember(name, pieceCells(), m_amount->text());
}

void CMehloraDlg::restoreRemembered(const QString& name) {
    const auto remembered = m_recent.recall(name);
    if (!remembered)
        return;
    const QStringList& cells = remembered->first;
    // Restores up to the shorter length: 3 rows with 5 stored cells restore the first 3.
    for (int row = 0; row < m_weighingList->rowCount() && row < cells.size(); ++row)
        setCell(m_weighingList, row, 2, cells[row]);
    setAmountText(remembered->second);
}

void CMehloraDlg::leaveChooser() {
    const QString name = selectedRecipeName();
    // An empty box (a command just ran, or nothing was typed) holds no search to go back to:
    // the focus goes where the baker sent it and the shown recipe stays.
    if (name.isEmpty() && m_chooser->currentText().isEmpty())
        return;
    // Text typed that names no recipe: the box is refilled with the typed text kept, and the focus
    // returns to it. m_filling keeps this refill from counting as a leave.
    if (name.isEmpty()) {
        const QString typed = m_chooser->currentText();
        fillChooser();
        m_filling = true;
        m_chooser->setEditText(typed);
        m_filling = false;
        m_chooser->setFocus();
        if (m_fullScreen)
            setNotesArea(QStringLiteral("Nutze zum Rezept suchen die Pfeiltasten\r"
                                        "verlasse das Feld nicht vorher mit Enter oder Tab"));
        return;
    }
    // A recognised recipe gets its picture drawn now.
    m_picture->clearToFace();
    m_picturePath = pictureOf(entryOf(name));
    drawPicture();
}

// The recipe's own picture when it exists as a file, otherwise the fallback picture in the program
// folder.
QString CMehloraDlg::pictureOf(const RezeptNamen& entry) const {
    const QString picture = recipefile::picturePath(entry.path);
    return nativepaths::kindOf(picture) == nativepaths::Kind::File
               ? picture
               : m_programFolder + recipefile::kFallbackPictureName;
}

void CMehloraDlg::drawPicture() {
    // No recipe, no picture: an empty path would draw the one shown before.
    if (m_picturePath.isEmpty())
        m_picture->clear();
    else
        m_picture->showPicture(m_picturePath);
}

void CMehloraDlg::layoutPicture() {
    const QRect current = m_picture->geometry();
    // The picture ends 1% of the window width left of the weighing list and 1% of the height above
    // the workspace chooser, at least 1 pixel each way. Width 1000 with the list at x 600 gives a
    // right edge of 590.
    const int right = m_weighingList->geometry().left() - width() / 100;
    const int bottom = m_workspaceChooser->geometry().top() - height() / 100;
    m_picture->setGeometry(current.left(), current.top(), qMax(1, right - current.left()),
                           qMax(1, bottom - current.top()));
}
