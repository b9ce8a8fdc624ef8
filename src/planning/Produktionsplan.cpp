/*
 * A dialog for one day's production plan: the products with their pieces per branch or their
 * kilograms, the intermediates they need, the problems, and the dough and batch figures that
 * follow. All data live in m_session; each edit is handed to it, and the tables are then rewritten
 * from it, so the session, not the table, holds the values. fillProducts rebuilds the product rows
 * and must run whenever the day's products or columns change; after that, showFigures only changes
 * texts and rebuilds the intermediate table. Signal blockers around those writes keep itemChanged
 * from feeding programmatic texts back into the edit handlers.
 */
#include "planning/Produktionsplan.h"

#include "controls/FigureFit.h"
#include "controls/ScreenPlacement.h"
#include "planning/PlanNames.h"
#include "planning/PlanPrint.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringListModel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Every product-table item carries its product index and its weighing index, -1 for a product by
// weight, so the handlers find the product from any cell.
constexpr int kProductRole = Qt::UserRole;
constexpr int kWeighingRole = Qt::UserRole + 1;

// Three decimals: 83.3333 kg shows as 83.333.
QString figure(float kilograms) { return QString::asprintf("%.3f", double(kilograms)); }

// Several batches show as the count times the kilograms per batch, e.g. "3 × 83.333"; a single
// batch shows as "1".
QString batchesText(const planning::Sheet& sheet) {
    return sheet.batches > 1 ? QStringLiteral("%1 × %2").arg(sheet.batches).arg(figure(sheet.perBatchKg))
                             : QStringLiteral("1");
}

// Figure cells are right aligned; only editable cells get ItemIsEditable.
QTableWidgetItem* cell(const QString& text, bool editable, bool figureCell) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (figureCell)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Writes only to an existing item whose text differs, so unchanged cells are left untouched.
void setText(QTableWidget* table, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = table->item(row, column); item && item->text() != text)
        item->setText(text);
}

QTableWidget* newTable(QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setTabKeyNavigation(false); // Tab leaves the table, the arrows move in it
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing a number start editing the current cell.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

// Without autoDefault a focused button does not become the dialog's default, so Return in a field
// is not taken as a button press.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Builds the widgets, lays them out, connects them and opens the given day; the session is made
// first from the catalogue, the recipe folder and the default mixer size.
Produktionsplan::Produktionsplan(const Catalogue& catalogue, const QString& programFolder,
                                 const QString& workspace, double defaultMixerKg, const QDate& day,
                                 const QFont& font, Hooks hooks, QWidget* parent)
    : QDialog(parent),
      m_session(catalogue, Catalogue::recipeFolder(programFolder, workspace), defaultMixerKg),
      m_catalogue(catalogue), m_programFolder(programFolder), m_workspace(workspace),
      m_hooks(std::move(hooks)), m_font(font) {
    setWindowTitle(QStringLiteral("Produktionsplan"));
    setFont(font);
    // The date field and its calendar popup both use German names for months and days.
    const QLocale german(QLocale::German, QLocale::Germany);

    m_date = new QDateEdit(this);
    m_date->setLocale(german);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_date->calendarWidget()->setLocale(german);
    m_date->setDate(day);
    auto* dateLabel = new QLabel(QStringLiteral("D&atum:"), this);
    dateLabel->setBuddy(m_date);

    m_mixer = new QLineEdit(this);
    m_mixer->setAlignment(Qt::AlignRight);
    // Wide enough for a figure of seven digits and three decimals, plus 16 pixels of margin.
    m_mixer->setMaximumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("0000000.000")) + 16);
    auto* mixerLabel = new QLabel(QStringLiteral("&Kessel kg:"), this);
    mixerLabel->setBuddy(m_mixer);

    m_recipe = new QComboBox(this);
    m_recipe->setEditable(true);
    // NoInsert keeps typed names out of the list, so only catalogue names are offered.
    m_recipe->setInsertPolicy(QComboBox::NoInsert);
    m_recipe->setCompleter(nullptr); // typing filters, as in the recipe box
    m_recipeNames = new QStringListModel(m_recipe);
    m_recipe->setModel(m_recipeNames);
    m_recipe->setMinimumContentsLength(16);
    m_recipe->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* recipeLabel = new QLabel(QStringLiteral("&Rezept:"), this);
    recipeLabel->setBuddy(m_recipe);
    m_add = button(QStringLiteral("&Hinzufügen"), this);
    m_remove = button(QStringLiteral("Zeile e&ntfernen"), this);

    m_products = newTable(this);
    auto* productsLabel = new QLabel(QStringLiteral("&Produkte"), this);
    productsLabel->setBuddy(m_products);
    m_intermediates = newTable(this);
    m_intermediates->setColumnCount(5);
    m_intermediates->setHorizontalHeaderLabels({QStringLiteral("Zwischenprodukt"), QStringLiteral("für"),
                                                QStringLiteral("Teig kg"), QStringLiteral("Kessel"),
                                                QStringLiteral("Verlust %")});
    auto* intermediatesLabel = new QLabel(QStringLiteral("&Zwischenprodukte"), this);
    intermediatesLabel->setBuddy(m_intermediates);
    m_problems = new QListWidget(this);
    m_problems->setWordWrap(true);
    auto* problemsLabel = new QLabel(QStringLiteral("Hinw&eise"), this);
    problemsLabel->setBuddy(m_problems);

    m_source = new QLabel(this);
    m_source->setWordWrap(true);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_print = button(QStringLiteral("&Drucken"), this);
    m_save = button(QStringLiteral("&Speichern"), this);
    m_saveTemplate = button(QStringLiteral("Als &Vorlage speichern"), this);
    m_close = button(QStringLiteral("S&chließen"), this);
    m_costs = button(QStringLiteral("K&osten"), this);
    // The costs button shows only when a cost hook was given.
    m_costs->setVisible(bool(m_hooks.costLine));
    m_costLine = new QLabel(this);
    m_costLine->setWordWrap(true);
    m_costLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QGridLayout;
    top->addWidget(dateLabel, 0, 0);
    top->addWidget(m_date, 0, 1);
    top->addWidget(mixerLabel, 0, 2, Qt::AlignRight);
    top->addWidget(m_mixer, 0, 3);
    top->addWidget(recipeLabel, 1, 0);
    top->addWidget(m_recipe, 1, 1, 1, 3);
    top->addWidget(m_add, 1, 4);
    top->addWidget(m_remove, 1, 5);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Each pane keeps at least three text lines of height.
    const int rows = QFontMetrics(font).height() * 3;
    // Puts a label and its widget together in one pane of the splitter, with the widget taking the
    // extra height.
    const auto section = [splitter, rows](QLabel* label, QWidget* content) {
        auto* box = new QWidget(splitter);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(content, 1);
        label->setParent(box);
        content->setParent(box);
        content->setMinimumHeight(rows);
        splitter->addWidget(box);
    };
    section(productsLabel, m_products);
    section(intermediatesLabel, m_intermediates);
    section(problemsLabel, m_problems);
    // Products take 5 parts of the height, intermediates and notes 2 each.
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 2);
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_costs);
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_save);
    buttons->addWidget(m_saveTemplate);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_source);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_costLine);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    // Tab goes along the window from the top left to the buttons.
    QWidget* order[] = {m_date,     m_mixer, m_recipe, m_add,  m_remove,       m_products, m_intermediates,
                        m_problems, m_costs, m_print,  m_save, m_saveTemplate, m_close};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The full sorted list is kept so the choices can be restored when the filter text is emptied.
    m_sortedNames = sortedForChooser(catalogue.names());
    m_recipeNames->setStringList(m_sortedNames);
    // No entry is selected, so the recipe field starts empty.
    m_recipe->setCurrentIndex(-1);

    connect(m_date, &QDateEdit::dateChanged, this, &Produktionsplan::dayChosen);
    connect(m_mixer, &QLineEdit::editingFinished, this, &Produktionsplan::mixerEdited);
    // textEdited fires for the user's typing only, not for setEditText, so refilling the list does
    // not call recipeTyped again.
    connect(m_recipe->lineEdit(), &QLineEdit::textEdited, this, &Produktionsplan::recipeTyped);
    connect(m_recipe->lineEdit(), &QLineEdit::returnPressed, this, &Produktionsplan::addRecipe);
    connect(m_add, &QPushButton::clicked, this, &Produktionsplan::addRecipe);
    connect(m_remove, &QPushButton::clicked, this, &Produktionsplan::removeProduct);
    connect(m_products, &QTableWidget::itemChanged, this, &Produktionsplan::productEdited);
    connect(m_intermediates, &QTableWidget::itemChanged, this, &Produktionsplan::intermediateEdited);
    connect(m_print, &QPushButton::clicked, this, &Produktionsplan::print);
    connect(m_save, &QPushButton::clicked, this, &Produktionsplan::savePlan);
    connect(m_saveTemplate, &QPushButton::clicked, this, &Produktionsplan::saveTemplate);
    connect(m_close, &QPushButton::clicked, this, &Produktionsplan::reject);
    connect(m_costs, &QPushButton::clicked, this, &Produktionsplan::showCosts);
    // Ctrl+E prints from every control, also from a field that would take it as "end of line".
    qApp->installEventFilter(this);

    const QSize screen = screenplacement::available(this);
    // At most 1500 by 1000 pixels, and smaller on a smaller screen.
    screenplacement::place(this, QSize(qMin(screen.width(), 1500), qMin(screen.height(), 1000)));
    openDay(day);
    // The baker starts at the pieces, or at the recipe box of an empty plan.
    if (m_products->rowCount() > 0) {
        m_products->setCurrentCell(0, kOwnColumn);
        m_products->setFocus(Qt::OtherFocusReason);
    } else {
        m_recipe->setFocus(Qt::OtherFocusReason);
    }
}

Produktionsplan::~Produktionsplan() = default;

// Runs the dialog modally through Prompter for the day planning::defaultDay picks from the current
// date; the window lives only for this call.
void Produktionsplan::open(QWidget* parent, const Catalogue& catalogue, const QString& programFolder,
                           const QString& workspace, double defaultMixerKg, const QFont& font, Hooks hooks) {
    Produktionsplan window(catalogue, programFolder, workspace, defaultMixerKg,
                           planning::defaultDay(Clock::current().now().date()), font, std::move(hooks),
                           parent);
    Prompter::current().openDialog(QStringLiteral("Produktionsplan"), [&window] { return window.exec(); });
}

// The branch columns start at kOwnColumn, followed by Gesamt, Teig kg, Kessel and Verlust %. With
// 3 branches the dough column is kOwnColumn + 4 and the loss column kOwnColumn + 6, so both move
// when a day with other columns is opened.
int Produktionsplan::lossColumn() const { return kOwnColumn + int(m_session.day().columns.size()) + 3; }
int Produktionsplan::doughColumn() const { return kOwnColumn + int(m_session.day().columns.size()) + 1; }

void Produktionsplan::openDay(const QDate& date) {
    // The guard restores the busy cursor on every way out.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_session.open(date);
    {
        // Blocked so the programmatic mixer text emits no signals to the handlers.
        const QSignalBlocker quiet(m_mixer);
        m_mixer->setText(m_session.mixerText());
    }
    m_status->clear();
    // fillProducts rather than showFigures, since the new day may have other products and columns.
    fillProducts();
}

// True when nothing is unsaved or the baker agrees to drop the changes.
bool Produktionsplan::mayLeave() {
    return !m_session.dirty() ||
           Prompter::current().question(QStringLiteral("Der Plan für %1 ist geändert und nicht gespeichert.\r"
                                                       "Änderungen verwerfen?")
                                            .arg(planning::shownDay(m_session.date())));
}

void Produktionsplan::dayChosen(const QDate& date) {
    if (date == m_session.date())
        return;
    // When the baker keeps the changes, the edit goes back to the open day, blocked so this
    // handler is not entered again.
    if (!mayLeave()) {
        const QSignalBlocker quiet(m_date);
        m_date->setDate(m_session.date());
        return;
    }
    openDay(date);
}

// Escape and the close button both come here, so neither drops unsaved changes without asking.
void Produktionsplan::reject() {
    if (mayLeave())
        QDialog::reject();
}

// Rebuilds every row: one row for a product by weight, otherwise one per weighing, so a product
// without weighings gets no row. Only the kOwnColumn cell and, on a product's first row, the last
// column (the loss) are editable.
void Produktionsplan::fillProducts() {
    const planning::Day& day = m_session.day();
    const QSignalBlocker quiet(m_products);
    QStringList header{QStringLiteral("Produkt"), QStringLiteral("Einwage")};
    header += day.columns;
    header += {QStringLiteral("Gesamt"), QStringLiteral("Teig kg"), QStringLiteral("Kessel"),
               QStringLiteral("Verlust %")};
    m_products->clear();
    m_products->setRowCount(0);
    m_products->setColumnCount(int(header.size()));
    m_products->setHorizontalHeaderLabels(header);
    const int columns = int(header.size());
    for (std::size_t p = 0; p < day.products.size(); ++p) {
        const planning::Product& product = day.products[p];
        const int rows = product.byWeight() ? 1 : int(product.weighings.size());
        for (int w = 0; w < rows; ++w) {
            const int row = m_products->rowCount();
            m_products->insertRow(row);
            for (int c = 0; c < columns; ++c) {
                const bool editable = c == kOwnColumn || (c == columns - 1 && w == 0);
                QTableWidgetItem* item = cell(QString(), editable, c >= kOwnColumn);
                item->setData(kProductRole, int(p));
                item->setData(kWeighingRole, product.byWeight() ? -1 : w);
                m_products->setItem(row, c, item);
            }
            m_products->item(row, 0)->setText(w == 0 ? product.name : QString());
            m_products->item(row, 1)->setText(product.byWeight() ? QStringLiteral("kg")
                                                                 : product.weighings[std::size_t(w)].name);
        }
    }
    showFigures();
}

// Writes the session's figures into the existing rows; the rows must match the day as fillProducts
// left them.
void Produktionsplan::showFigures() {
    const planning::Day& day = m_session.day();
    const planning::Result& result = m_session.result();
    const int branches = int(day.columns.size());
    {
        const QSignalBlocker quiet(m_products);
        for (int row = 0; row < m_products->rowCount(); ++row) {
            const std::size_t p = std::size_t(m_products->item(row, 0)->data(kProductRole).toInt());
            const int w = m_products->item(row, 0)->data(kWeighingRole).toInt();
            // A row whose stored product index is beyond the day's products is skipped.
            if (p >= day.products.size())
                continue;
            const planning::Product& product = day.products[p];
            // A product by weight shows its kilograms both as its own amount and as the total.
            if (w < 0) {
                setText(m_products, row, kOwnColumn, product.kilograms);
                setText(m_products, row, kOwnColumn + branches, product.kilograms);
            } else {
                const planning::ProductWeighing& weighing = product.weighings[std::size_t(w)];
                for (int c = 0; c < branches; ++c)
                    setText(m_products, row, kOwnColumn + c,
                            QString::number(weighing.counts[std::size_t(c)]));
                setText(m_products, row, kOwnColumn + branches, QString::number(weighing.total()));
            }
            // Dough, batches and loss appear once per product, on its first row.
            if (w > 0)
                continue;
            // A product without a sheet has -1 here and leaves these cells empty.
            const int s = result.sheetOfProduct[p];
            const planning::Sheet* sheet = s >= 0 ? &result.sheets[std::size_t(s)] : nullptr;
            setText(m_products, row, doughColumn(), sheet ? figure(sheet->neededTotalKg) : QString());
            setText(m_products, row, doughColumn() + 1, sheet ? batchesText(*sheet) : QString());
            setText(m_products, row, lossColumn(),
                    planning::lossText(m_session.settings().lossOf(product.name)));
        }
    }
    {
        const QSignalBlocker quiet(m_intermediates);
        // The intermediate table is rebuilt in full, since the number of intermediates follows the
        // result; only its loss cell is editable.
        m_intermediates->setRowCount(0);
        for (const planning::Sheet& sheet : result.sheets) {
            if (!sheet.intermediate)
                continue;
            QStringList users;
            for (const planning::Use& use : sheet.uses)
                users.append(use.dough);
            const int row = m_intermediates->rowCount();
            m_intermediates->insertRow(row);
            m_intermediates->setItem(row, 0, cell(sheet.name, false, false));
            m_intermediates->setItem(row, 1, cell(users.join(QStringLiteral(", ")), false, false));
            m_intermediates->setItem(row, 2, cell(figure(sheet.neededTotalKg), false, true));
            m_intermediates->setItem(row, 3, cell(batchesText(sheet), false, true));
            m_intermediates->setItem(row, 4, cell(planning::lossText(sheet.lossPercent), true, true));
        }
    }
    m_problems->clear();
    m_problems->addItems(m_session.problems());
    // Costs show only after a login in this dialog and when a cost hook exists; the line hides
    // when it is empty.
    m_costLine->setText(m_loggedIn && m_hooks.costLine ? m_hooks.costLine(result, m_session.date())
                                                       : QString());
    m_costLine->setVisible(!m_costLine->text().isEmpty());
    m_source->setText(planning::shownDay(m_session.date()) + QStringLiteral(": ") + m_session.sourceText() +
                      QStringLiteral(" · ") + m_session.ordersText());
    fit();
}

bool Produktionsplan::eventFilter(QObject* watched, QEvent* event) {
    // Only key events for widgets in this dialog are looked at; everything else goes on unchanged.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!key || !widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    // Ctrl+E with no other modifier, or the Print key.
    const bool printKey = (press->key() == Qt::Key_E && press->modifiers() == Qt::ControlModifier) ||
                          press->key() == Qt::Key_Print;
    if (!printKey)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the key comes here as a key press, not to the field
        return true;
    }
    // A held key prints once, not once per repeat; returning true keeps the field from also taking
    // the key.
    if (!press->isAutoRepeat())
        print();
    return true;
}

void Produktionsplan::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The name columns take what the figures leave of the new width.
    QTimer::singleShot(0, this, &Produktionsplan::fit);
}

// The sample texts give the widest figure each listed column must hold.
void Produktionsplan::fit() {
    figurefit::fitColumns(m_products, 0, m_font,
                          {{kOwnColumn, QStringLiteral("000000")}, {lossColumn(), QStringLiteral("00.0")}});
    figurefit::fitColumns(m_intermediates, 1, m_font, {{4, QStringLiteral("00.0")}});
}

// Reached only through the baker's edits, since every programmatic write is blocked. The own cell
// sets the kilograms or a weighing's pieces, chosen by the stored weighing index; the loss cell
// sets the loss under the product's name.
void Produktionsplan::productEdited(QTableWidgetItem* item) {
    const std::size_t product = std::size_t(item->data(kProductRole).toInt());
    const int weighing = item->data(kWeighingRole).toInt();
    if (product >= m_session.day().products.size())
        return;
    const QString text = item->text();
    bool taken = false;
    QString refusal;
    if (item->column() == kOwnColumn) {
        taken = weighing < 0 ? m_session.setKilograms(product, text)
                             : m_session.setPieces(product, std::size_t(weighing), text);
        refusal = weighing < 0 ? QStringLiteral("„%1“ ist keine Teigmenge in kg").arg(text)
                               : QStringLiteral("„%1“ ist keine ganze Stückzahl ≥ 0").arg(text);
    } else if (item->column() == lossColumn()) {
        taken = m_session.setLoss(m_session.day().products[product].name, text);
        refusal = QStringLiteral("„%1“ ist kein Verlust von 0 bis 50 %").arg(text);
    }
    // A refused text is named in the status; other columns leave the refusal empty, so the status
    // is cleared.
    m_status->setText(taken ? QString() : refusal);
    // The cell is written again from the plan either way; the rows stay, only texts change.
    showFigures();
}

// Only the loss column, 4, is editable; the recipe is found by the name in column 0 of the same
// row.
void Produktionsplan::intermediateEdited(QTableWidgetItem* item) {
    if (item->column() != 4)
        return;
    const QString recipe = m_intermediates->item(item->row(), 0)->text();
    const QString text = item->text();
    m_status->setText(m_session.setLoss(recipe, text)
                          ? QString()
                          : QStringLiteral("„%1“ ist kein Verlust von 0 bis 50 %").arg(text));
    // This table is rebuilt once its edit has ended.
    QMetaObject::invokeMethod(this, &Produktionsplan::showFigures, Qt::QueuedConnection);
}

// The field is always rewritten from the session, so a refused text goes back to the size in
// force.
void Produktionsplan::mixerEdited() {
    if (!m_session.setMixer(m_mixer->text()))
        m_status->setText(QStringLiteral("„%1“ ist keine Kesselgröße in kg").arg(m_mixer->text()));
    {
        const QSignalBlocker quiet(m_mixer);
        m_mixer->setText(m_session.mixerText());
    }
    showFigures();
}

// m_filling keeps this from running again while the list and the text are replaced. Clearing the
// selection empties the editable field, so the typed text is put back afterwards.
void Produktionsplan::recipeTyped(const QString& text) {
    if (m_filling)
        return;
    const QStringList names = text.isEmpty() ? m_sortedNames : sortedForChooser(m_catalogue.filter(text));
    m_filling = true;
    m_recipeNames->setStringList(names);
    m_recipe->setCurrentIndex(-1);
    m_recipe->setEditText(text);
    m_filling = false;
}

// The session gives the new product's index, or a negative value for an unknown name. After the
// rows are rebuilt, the chooser is reset to the full list and the cursor goes to the own cell of
// that product's first row.
void Produktionsplan::addRecipe() {
    const QString name = m_recipe->currentText().trimmed();
    if (name.isEmpty())
        return;
    const int product = m_session.addRecipe(name);
    if (product < 0) {
        m_status->setText(QStringLiteral("Rezept „%1“ gibt es nicht").arg(name));
        return;
    }
    m_status->clear();
    fillProducts();
    recipeTyped(QString());
    for (int row = 0; row < m_products->rowCount(); ++row)
        if (m_products->item(row, 0)->data(kProductRole).toInt() == product) {
            m_products->setCurrentCell(row, kOwnColumn);
            m_products->setFocus(Qt::OtherFocusReason);
            break;
        }
}

// Acts on the product of the current cell, whichever of its rows is current. A product with no
// plan row exists only through branch orders and is refused, because those orders stay.
void Produktionsplan::removeProduct() {
    const QTableWidgetItem* current = m_products->currentItem();
    if (!current)
        return;
    const std::size_t product = std::size_t(current->data(kProductRole).toInt());
    if (product >= m_session.day().products.size())
        return;
    if (m_session.day().products[product].planRow < 0) {
        m_status->setText(QStringLiteral("%1 bestellen nur Filialen; ihre Bestellung bleibt")
                              .arg(m_session.day().products[product].name));
        return;
    }
    m_session.removeProduct(product);
    fillProducts();
}

// An empty message line means the print went through; the status then names where it went.
void Produktionsplan::print() {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const recipeprint::Outcome outcome =
        planprint::printPlan(m_session.printout(m_workspace), m_programFolder);
    const QString line = planprint::messageLine(outcome);
    m_status->setText(line.isEmpty() ? QStringLiteral("Gedruckt auf ") + outcome.where : line);
}

// Asks through the login hook each time it is called; without a hook nobody logs in. Once anyone
// has logged in, m_loggedIn stays true for the rest of the dialog.
std::optional<QString> Produktionsplan::logIn() {
    const std::optional<QString> user = m_hooks.login ? m_hooks.login(this) : std::nullopt;
    m_loggedIn = m_loggedIn || user.has_value();
    return user;
}

// Asks for a login only when none has happened yet; showFigures then fills the cost line.
void Produktionsplan::showCosts() {
    if (!m_loggedIn && !logIn()) {
        m_status->setText(QStringLiteral("Kosten nur nach Anmeldung"));
        return;
    }
    m_status->clear();
    showFigures();
}

// Always asks for a user, even after an earlier login, because the save records who made it. An
// empty reason from the session means the plan was saved; otherwise the reason is shown in a
// message.
void Produktionsplan::savePlan() {
    const std::optional<QString> user = logIn();
    if (!user) {
        m_status->setText(QStringLiteral("Nicht gespeichert: niemand angemeldet"));
        return;
    }
    const QDateTime now = Clock::current().now();
    const QString reason = m_session.save(*user, now);
    if (!reason.isEmpty()) {
        m_status->setText(QStringLiteral("Plan nicht gespeichert"));
        Prompter::current().message(QStringLiteral("Der Plan wurde nicht gespeichert.\r") + reason);
    } else {
        m_status->setText(QStringLiteral("Plan gespeichert von %1 am %2")
                              .arg(*user, now.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    }
    // showFigures also brings the cost line up to date after the login.
    showFigures();
}

// The template is named after the weekday of the plan's date; replacing an existing one is
// confirmed before anyone is asked to log in.
void Produktionsplan::saveTemplate() {
    const QString name = planning::templateName(m_session.date().dayOfWeek());
    if (m_session.templateExists() && !Prompter::current().question(QStringLiteral("%1 ersetzen?").arg(name)))
        return;
    const std::optional<QString> user = logIn();
    if (!user) {
        m_status->setText(QStringLiteral("Nicht gespeichert: niemand angemeldet"));
        return;
    }
    const QDateTime now = Clock::current().now();
    const QString reason = m_session.saveTemplate(*user, now);
    if (!reason.isEmpty()) {
        m_status->setText(name + QStringLiteral(" nicht gespeichert"));
        Prompter::current().message(name + QStringLiteral(" wurde nicht gespeichert.\r") + reason);
    } else {
        m_status->setText(QStringLiteral("%1 gespeichert von %2 am %3")
                              .arg(name, *user, now.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    }
    showFigures();
}
