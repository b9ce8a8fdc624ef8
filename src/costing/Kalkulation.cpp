/*
 * A dialog for one recipe's raw-material cost and selling price. load() reads the price file and
 * catalogue and computes the recipe's cost, shares and pieces as of today. It then fills the sale
 * fields with m_filling set, so their change signals compute nothing. showCost() then writes the
 * labels and table and ends in saleChanged(), which shows the margin for the typed gross price,
 * VAT and piece. Changing a price or importing a list opens another dialog and calls load() again
 * only when that dialog reports true.
 */
#include "costing/Kalkulation.h"

#include "controls/ScreenPlacement.h"
#include "costing/FigureTable.h"
#include "costing/PreisEingabe.h"
#include "costing/PreisImport.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>

using namespace costing;

namespace {
// Red text for the labels that report trouble: a damaged price file and what the cost misses.
const QColor kWarning(170, 30, 30);

// Text can be selected with the mouse, so a reported line can be copied.
QLabel* wrappingLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void warn(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kWarning);
    label->setPalette(palette);
}
} // namespace

Kalkulation::Kalkulation(const QString& recipeFolder, const QString& recipe, const QString& user,
                         QWidget* parent)
    : QDialog(parent), m_folder(recipeFolder), m_recipe(recipe), m_user(user) {
    setWindowTitle(QStringLiteral("Kalkulation – ") + recipe);
    if (parent)
        setFont(parent->font());
    m_fileLine = wrappingLabel("fileLine", this);
    warn(m_fileLine);
    m_cost = wrappingLabel("cost", this);
    QFont bold = font();
    bold.setBold(true);
    m_cost->setFont(bold);
    m_pieces = wrappingLabel("pieces", this);
    m_missing = wrappingLabel("missing", this);
    warn(m_missing);
    // Column 0 is the name column; changePrice reads the raw material from it.
    m_table =
        new FigureTable({QStringLiteral("Rohstoff"), QStringLiteral("Menge"), QStringLiteral("Preis je kg"),
                         QStringLiteral("Kosten"), QStringLiteral("Anteil")},
                        0, this);
    m_table->setObjectName(QStringLiteral("shares"));
    m_priceButton = new QPushButton(QStringLiteral("&Preis ändern …"), this);
    m_priceButton->setObjectName(QStringLiteral("changePrice"));
    m_importButton = new QPushButton(QStringLiteral("Preisliste &importieren …"), this);
    m_importButton->setObjectName(QStringLiteral("importList"));

    m_gross = new QLineEdit(this);
    m_gross->setObjectName(QStringLiteral("gross"));
    m_gross->setPlaceholderText(QStringLiteral("z. B. 0,45"));
    m_vat = new QComboBox(this);
    m_vat->setObjectName(QStringLiteral("vat"));
    m_vat->setEditable(true);
    m_vat->addItems({QStringLiteral("7"), QStringLiteral("19")});
    m_piece = new QComboBox(this);
    m_piece->setObjectName(QStringLiteral("piece"));
    m_piece->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_piece->setMinimumContentsLength(10);
    m_margin = wrappingLabel("margin", this);
    m_saveSale = new QPushButton(QStringLiteral("Verkaufspreis &speichern"), this);
    m_saveSale->setObjectName(QStringLiteral("saveSale"));

    auto* priceButtons = new QHBoxLayout;
    priceButtons->addWidget(m_priceButton);
    priceButtons->addWidget(m_importButton);
    priceButtons->addStretch();

    auto* sale = new QGridLayout;
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    sale->addWidget(caption(QStringLiteral("&Verkaufspreis je Stück in € (brutto)"), m_gross), 0, 0);
    sale->addWidget(m_gross, 0, 1);
    sale->addWidget(caption(QStringLiteral("&MwSt in %"), m_vat), 0, 2);
    sale->addWidget(m_vat, 0, 3);
    sale->addWidget(caption(QStringLiteral("Stüc&k"), m_piece), 0, 4);
    sale->addWidget(m_piece, 0, 5);
    sale->setColumnStretch(1, 1);
    sale->setColumnStretch(5, 1);
    auto* saleRow = new QHBoxLayout;
    saleRow->addWidget(m_margin, 1);
    saleRow->addWidget(m_saveSale);

    auto* buttons = new QDialogButtonBox(this);
    // RejectRole ties the button to reject(). With auto-default off here and on the other buttons
    // below, Enter in a field presses none of them.
    QPushButton* close = buttons->addButton(QStringLiteral("S&chließen"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileLine);
    layout->addWidget(m_cost);
    layout->addWidget(m_pieces);
    layout->addWidget(m_missing);
    layout->addWidget(m_table, 1);
    layout->addLayout(priceButtons);
    layout->addLayout(sale);
    layout->addLayout(saleRow);
    layout->addWidget(buttons);
    for (QPushButton* button : {m_priceButton, m_importButton, m_saveSale})
        button->setAutoDefault(false);

    connect(m_priceButton, &QPushButton::clicked, this, &Kalkulation::changePrice);
    connect(m_importButton, &QPushButton::clicked, this, &Kalkulation::importList);
    // Activating a row opens the price dialog for that row's material, as the button does.
    connect(m_table, &QTableWidget::cellActivated, this, &Kalkulation::changePrice);
    connect(m_gross, &QLineEdit::textChanged, this, &Kalkulation::saleChanged);
    connect(m_vat, &QComboBox::currentTextChanged, this, &Kalkulation::saleChanged);
    connect(m_piece, &QComboBox::currentIndexChanged, this, &Kalkulation::saleChanged);
    connect(m_saveSale, &QPushButton::clicked, this, &Kalkulation::saveSale);

    load();
    screenplacement::placeInDialogUnits(this, QSize(440, 330));
    screenplacement::keepOnScreen(this);
    m_table->setFocus();
}

void Kalkulation::open(QWidget* parent, const QString& recipeFolder, const QString& recipe,
                       const QString& user) {
    Prompter::current().openDialog(QStringLiteral("Kalkulation"), [&] {
        Kalkulation dialog(recipeFolder, recipe, user, parent);
        return dialog.exec();
    });
}

void Kalkulation::load() {
    const QString path = PriceFile::pathIn(m_folder);
    // m_file lives as long as the dialog, because the walk below reads prices from it and saveSale
    // passes it to changeFile.
    const bool damaged = m_file.load(path) == PriceFile::Status::Damaged;
    m_fileLine->setText(damaged ? m_file.damagedLine(path) : QString());
    m_fileLine->setVisible(damaged);
    Catalogue catalogue;
    catalogue.build(m_folder);
    CostWalk walk(catalogue, m_file, Clock::current().now().date());
    // An index outside 1 up to the catalogue's size gives a cost without figures, shown as not
    // computable.
    m_recipeCost = walk.ofRecipe(catalogue.findRecipe(m_recipe));

    {
        // The rollback clears m_filling when the block ends. Signals from half-filled fields are
        // ignored, and showCost() computes the margin once afterwards.
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_piece->clear();
        for (const PieceCost& piece : m_recipeCost.pieces)
            m_piece->addItem(piece.name);
        const SalePrice* sale = m_file.sale(m_recipe);
        // No sale, or one not set, leaves the field empty, which saleFromFields reads as 0.
        m_gross->setText(sale && sale->isSet() ? QString::asprintf("%.2f", sale->gross) : QString());
        m_vat->setEditText(figureText(sale ? sale->vat : kDefaultVat, kVatDecimals));
        if (sale)
            m_piece->setCurrentIndex(std::max(0, pieceFor(m_recipeCost, sale->piece)));
    }
    showCost();
}

void Kalkulation::showCost() {
    const RecipeCost& cost = m_recipeCost;
    // Any missing price or problem turns every figure below into a "mindestens" lower bound.
    const bool lower = !cost.complete();
    if (cost.eurosPerKg)
        m_cost->setText(QStringLiteral("Teig %1 kg: Rohstoffkosten %2, je kg %3")
                            .arg(QString::asprintf("%.3f", cost.kilograms), euroText(cost.euros(), lower),
                                 euroText(*cost.eurosPerKg, lower)));
    else
        m_cost->setText(QStringLiteral("Die Rohstoffkosten lassen sich nicht berechnen."));
    QStringList pieces;
    for (const PieceCost& piece : cost.pieces)
        pieces.append(QStringLiteral("je Stück ") + piece.name +
                      QString::asprintf(" (%.1f g): ", piece.grams) + euroText(piece.euros, lower));
    m_pieces->setText(pieces.join(u'\n'));
    m_pieces->setVisible(!pieces.isEmpty());
    QStringList missing = cost.problems;
    // The line of raw materials without a price comes before the problem lines.
    if (!cost.withoutPrice.isEmpty())
        missing.prepend(withoutPriceLine(cost.withoutPrice));
    m_missing->setText(missing.join(u'\n'));
    m_missing->setVisible(!missing.isEmpty());

    QList<QStringList> rows;
    // A raw material without a price shows "ohne Preis" and dashes, not a cost of 0 or a share.
    for (const Share& share : cost.shares)
        rows.append(
            {share.material, QString::asprintf("%.3f kg", share.kilograms),
             share.eurosPerKg ? QString::asprintf("%.3f €", *share.eurosPerKg) : QStringLiteral("ohne Preis"),
             share.eurosPerKg ? QString::asprintf("%.3f €", share.euros) : QStringLiteral("–"),
             share.eurosPerKg ? QString::asprintf("%.1f %%", share.percent) : QStringLiteral("–")});
    m_table->setRows(rows);
    saleChanged();
}

SalePrice Kalkulation::saleFromFields() const {
    SalePrice sale;
    sale.recipe = m_recipe;
    // Empty text means 0, and unreadable text means -1, which the range checks in saleChanged and
    // saveSale reject.
    sale.gross = m_gross->text().trimmed().isEmpty() ? 0 : typedFigure(m_gross->text()).value_or(-1);
    QString vat = m_vat->currentText();
    // A typed percent sign is dropped, so "19%" is read like "19".
    vat.remove(u'%');
    sale.vat = typedFigure(vat).value_or(-1);
    sale.piece = m_piece->currentText();
    sale.changed = stampText(Clock::current().now());
    sale.savedBy = m_user;
    return sale;
}

void Kalkulation::saleChanged() {
    if (m_filling)
        return;
    const SalePrice sale = saleFromFields();
    // Each check returns early with an example of a readable entry, so no margin is computed from
    // a bad figure.
    if (sale.gross < 0 || sale.gross > kMaxPrice) {
        m_margin->setText(QStringLiteral("Verkaufspreis nicht lesbar, z. B. 0,45"));
        return;
    }
    if (sale.vat < 0 || sale.vat > 100) {
        m_margin->setText(QStringLiteral("MwSt nicht lesbar, z. B. 7"));
        return;
    }
    m_margin->setText(marginText(m_recipeCost, marginOf(m_recipeCost, sale), sale));
}

void Kalkulation::saveSale() {
    const SalePrice sale = saleFromFields();
    // Same bounds as saleChanged; the margin label already holds the reason, so it is shown as the
    // message.
    if (sale.gross < 0 || sale.gross > kMaxPrice || sale.vat < 0 || sale.vat > 100) {
        Prompter::current().message(m_margin->text());
        return;
    }
    QString message;
    const bool saved = changeFile(
        PriceFile::pathIn(m_folder), Clock::current().now(), [&](PriceFile& file) { file.setSale(sale); },
        &message, &m_file);
    // A message from changeFile is shown whether or not the save succeeded.
    if (!message.isEmpty())
        Prompter::current().message(message);
    if (saved) {
        // After a successful save the damaged-file warning is hidden.
        m_fileLine->hide();
        m_margin->setText(m_margin->text() + QStringLiteral(" – gespeichert"));
    }
}

void Kalkulation::changePrice() {
    const int row = m_table->currentRow();
    // Without a current row the price dialog opens with an empty material.
    const QString material = row >= 0 ? m_table->text(row, 0) : QString();
    if (PreisEingabe::open(this, m_folder, m_user, material))
        load();
}

void Kalkulation::importList() {
    if (PreisImport::open(this, m_folder, m_user))
        load();
}
