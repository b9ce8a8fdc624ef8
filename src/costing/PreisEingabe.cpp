/*
 * Dialog for entering one new price for a raw material. The constructor loads the price file, with
 * a warning line when it is damaged. It lists the raw materials a CostWalk finds in the recipes,
 * plus priced materials not already listed, and selects the requested material. showMaterial fills
 * the history and starts the fields from the last record. Each edit runs fieldsChanged, which
 * rebuilds a PriceRecord through recordFromFields and shows either its €/kg or the problem with
 * it. take checks that same record and passes it, with m_file, to PreisAenderung::confirmAndSave.
 * After a save it sets m_saved and shows the material again.
 */
#include "costing/PreisEingabe.h"

#include "controls/ScreenPlacement.h"
#include "costing/CostWalk.h"
#include "costing/PreisAenderung.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeGraph.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace costing;

namespace {
const QColor kWarning(170, 30, 30);

// Colours the label's text dark red by changing WindowText in its own palette copy.
void warn(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kWarning);
    label->setPalette(palette);
}
} // namespace

PreisEingabe::PreisEingabe(const QString& recipeFolder, const QString& user, const QString& material,
                           QWidget* parent)
    : QDialog(parent), m_folder(recipeFolder), m_user(user) {
    setWindowTitle(QStringLiteral("Preis eingeben"));
    if (parent)
        setFont(parent->font());
    m_fileLine = new QLabel(this);
    m_fileLine->setObjectName(QStringLiteral("fileLine"));
    m_fileLine->setWordWrap(true);
    warn(m_fileLine);
    m_fileLine->hide();
    // Only the Damaged status shows the file line. Any other status leaves it hidden.
    if (m_file.load(PriceFile::pathIn(recipeFolder)) == PriceFile::Status::Damaged) {
        m_fileLine->setText(m_file.damagedLine(PriceFile::pathIn(recipeFolder)));
        m_fileLine->show();
    }

    // Every raw material of the workspace's recipes, and those that have a price already.
    Catalogue catalogue;
    catalogue.build(recipeFolder);
    CostWalk walk(catalogue, m_file, Clock::current().now().date());
    QStringList names = walk.rawMaterials();
    // A priced material is appended only when no listed name has the same nameKey, so a material
    // that recipes use and that also has a price appears once.
    for (const QString& priced : m_file.materials())
        if (std::none_of(names.begin(), names.end(),
                         [&](const QString& n) { return recipes::nameKey(n) == recipes::nameKey(priced); }))
            names.append(priced);
    names = sortedForChooser(names);

    m_material = new QComboBox(this);
    m_material->setObjectName(QStringLiteral("material"));
    m_material->addItems(names);
    m_material->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_material->setMinimumContentsLength(16);
    m_history = new QListWidget(this);
    m_history->setObjectName(QStringLiteral("history"));
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("price"));
    m_pack = new QLineEdit(this);
    m_pack->setObjectName(QStringLiteral("pack"));
    m_pack->setPlaceholderText(QStringLiteral("25 kg Sack, 10 l, 30 Stück"));
    m_unitWeight = new QLineEdit(this);
    m_unitWeight->setObjectName(QStringLiteral("unitWeight"));
    m_supplier = new QLineEdit(this);
    m_supplier->setObjectName(QStringLiteral("supplier"));
    m_from = new QDateEdit(Clock::current().now().date(), this);
    m_from->setObjectName(QStringLiteral("from"));
    m_from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_from->setCalendarPopup(true);
    m_perKg = new QLabel(this);
    m_perKg->setObjectName(QStringLiteral("perKg"));
    m_perKg->setWordWrap(true);

    auto* materialLabel = new QLabel(QStringLiteral("&Rohstoff"), this);
    materialLabel->setBuddy(m_material);
    auto* historyLabel = new QLabel(QStringLiteral("Preisgesc&hichte"), this);
    historyLabel->setBuddy(m_history);
    auto* fields = new QFormLayout;
    const auto row = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        fields->addRow(label, field);
        return label;
    };
    row(QStringLiteral("&Preis in € für die Packung"), m_price);
    row(QStringLiteral("Pac&kung"), m_pack);
    // The caption label is kept, because fieldsChanged rewrites its text for the unit of the pack.
    m_unitWeightCaption = row(QStringLiteral("&Gewicht in kg je Liter oder Stück"), m_unitWeight);
    row(QStringLiteral("&Lieferant"), m_supplier);
    row(QStringLiteral("Gültig &ab"), m_from);
    fields->addRow(QString(), m_perKg);

    auto* buttons = new QDialogButtonBox(this);
    m_take = buttons->addButton(QStringLiteral("Ü&bernehmen …"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("S&chließen"), QDialogButtonBox::RejectRole);
    m_take->setDefault(true);
    connect(m_take, &QPushButton::clicked, this, &PreisEingabe::take);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileLine);
    layout->addWidget(materialLabel);
    layout->addWidget(m_material);
    layout->addWidget(historyLabel);
    layout->addWidget(m_history, 1);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setTabOrder(m_material, m_history);
    setTabOrder(m_history, m_price);

    // Connected only after the items were added. Filling the empty box already made index 0
    // current without this slot running. So setCurrentIndex(0) emits nothing, and showMaterial is
    // called directly below.
    connect(m_material, &QComboBox::currentIndexChanged, this, &PreisEingabe::showMaterial);
    for (QLineEdit* edit : {m_price, m_pack, m_unitWeight})
        connect(edit, &QLineEdit::textChanged, this, &PreisEingabe::fieldsChanged);
    // MatchFixedString compares without case. A name that is not found gives -1, which falls back
    // to the first material.
    const int index = m_material->findText(material, Qt::MatchFixedString);
    m_material->setCurrentIndex(std::max(0, index));
    showMaterial();
    screenplacement::placeInDialogUnits(this, QSize(380, 300));
    screenplacement::keepOnScreen(this);
    m_price->setFocus();
}

bool PreisEingabe::open(QWidget* parent, const QString& recipeFolder, const QString& user,
                        const QString& material) {
    // `saved` is read inside the lambda while the dialog still exists. It is returned instead of
    // the exec result, because the dialog closes through Schließen (reject) even after a price was
    // saved.
    bool saved = false;
    Prompter::current().openDialog(QStringLiteral("PreisEingabe"), [&] {
        PreisEingabe dialog(recipeFolder, user, material, parent);
        const int result = dialog.exec();
        saved = dialog.saved();
        return result;
    });
    return saved;
}

void PreisEingabe::showMaterial() {
    m_history->clear();
    const QString name = m_material->currentText();
    const std::vector<PriceRecord> history = m_file.history(name);
    // Adds the lines in reverse order of m_file.history, whose last entry is the record the fields
    // start from.
    for (auto r = history.rbegin(); r != history.rend(); ++r)
        m_history->addItem(r->historyLine());
    if (history.empty())
        m_history->addItem(QStringLiteral("Noch kein Preis"));
    // The new price starts from the last one: its pack, weight and supplier.
    const PriceRecord* last = history.empty() ? nullptr : &history.back();
    m_price->clear();
    m_pack->setText(last ? packText(last->pack) : QString());
    // The unit weight is prefilled only when the last record has one above 0.
    m_unitWeight->setText(last && last->unitKg > 0 ? figureText(last->unitKg, kWeightDecimals) : QString());
    m_supplier->setText(last ? last->supplier : QString());
    fieldsChanged();
}

PriceRecord PreisEingabe::recordFromFields() const {
    PriceRecord record;
    record.material = m_material->currentText();
    record.validFrom = m_from->date();
    // Fields that don't read do not stop the build: the price becomes -1 and the pack a
    // zero-amount kilogram pack, which leaves complete() to report the problem.
    record.price = typedFigure(m_price->text()).value_or(-1);
    record.pack = parsePack(m_pack->text()).value_or(Pack{0, Unit::Kilogram, QString()});
    // The unit weight is read only for litres, millilitres and pieces. For masses it keeps
    // PriceRecord's default, whatever the field holds.
    if (needsUnitWeight(record.pack.unit))
        record.unitKg = typedFigure(m_unitWeight->text()).value_or(0);
    record.supplier = m_supplier->text();
    // The stamp is taken each time a record is built, so the record saved by take carries the time
    // of the click.
    record.savedAt = stampText(Clock::current().now());
    record.savedBy = m_user;
    return record;
}

void PreisEingabe::fieldsChanged() {
    const std::optional<Pack> pack = parsePack(m_pack->text());
    const bool weight = pack && needsUnitWeight(pack->unit);
    // For example, "10 l" enables the field and gives the caption "&Gewicht in kg je Liter". An
    // unreadable pack or a mass disables the field and restores the general caption.
    m_unitWeight->setEnabled(weight);
    m_unitWeightCaption->setText(weight ? QStringLiteral("&Gewicht in ") + unitWeightCaption(pack->unit)
                                        : QStringLiteral("&Gewicht in kg je Liter oder Stück"));
    const PriceRecord record = recordFromFields();
    QString problem;
    // perKg() is dereferenced only after complete() has succeeded.
    if (record.complete(&problem))
        m_perKg->setText(QString::asprintf("= %.3f €/kg", *record.perKg()));
    else
        m_perKg->setText(problem);
}

void PreisEingabe::take() {
    const PriceRecord record = recordFromFields();
    QString problem;
    if (!record.complete(&problem)) {
        Prompter::current().message(problem);
        return;
    }
    // On Abbrechen or a failed save, nothing else changes and the entered fields stay as they
    // were.
    if (!PreisAenderung::confirmAndSave(this, m_folder, m_file, {record}))
        return;
    m_saved = true;
    // After a save, the damaged-file warning is hidden. showMaterial then shows the history from
    // m_file, which confirmAndSave received by reference.
    m_fileLine->hide();
    showMaterial();
}
