/*
 * Dialog that records, for each raw material of one workspace, which allergens it contains and
 * which it may contain as traces. The constructor loads the allergen file, gathers the raw
 * materials of the workspace's recipes plus those found only in the file, sorts them, and marks
 * each as a file entry, a name-rule suggestion or unknown. Choosing a row copies its entry into
 * the tick boxes under the m_filling guard. Ticking a box rebuilds the entry from the boxes, drops
 * its confirmation and marks it touched. OK writes only touched materials and stays open when
 * saving fails.
 */
#include "allergens/AllergenEingabe.h"

#include "allergens/NameRules.h"
#include "allergens/Rollup.h"
#include "controls/ScreenPlacement.h"
#include "platform/Clock.h"
#include "platform/NativePaths.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace allergens;

namespace {
// Text colour of the line that reports a damaged file.
const QColor kWarning(170, 30, 30);

// Last path segment, ignoring one trailing slash: "/daten/Backstube/" gives "Backstube".
QString workspaceOf(const QString& recipeFolder) {
    const QString folder = recipeFolder.endsWith(u'/') ? recipeFolder.chopped(1) : recipeFolder;
    return folder.mid(folder.lastIndexOf(u'/') + 1);
}
} // namespace

AllergenEingabe::AllergenEingabe(const QString& recipeFolder, QWidget* parent)
    : QDialog(parent), m_path(AllergenFile::pathIn(recipeFolder)) {
    setWindowTitle(QStringLiteral("Allergene – ") + workspaceOf(recipeFolder));
    // The editor's font, so that the dialog reads the same at the counter's screen.
    if (parent)
        setFont(parent->font());
    // Controls must exist before loading, because a damaged load writes into m_fileLine.
    buildControls();

    // A damaged file still yields its readable entries; a missing file shows no line.
    if (m_file.load(m_path) == AllergenFile::Status::Damaged) {
        m_fileLine->setText(AllergenFile::damagedLine(m_path));
        m_fileLine->show();
    }
    Catalogue catalogue;
    catalogue.build(recipeFolder);
    Rollup rollup(catalogue, m_file);
    QStringList names = rollup.rawMaterials();
    // Entries that no recipe uses are still listed, matched by nameKey rather than by exact text,
    // so a spelling the key ignores does not list a material twice.
    for (const Entry& entry : m_file.entries()) {
        bool listed = false;
        for (const QString& name : names)
            listed = listed || nameKey(name) == nameKey(entry.name);
        if (!listed)
            names.append(entry.name);
    }
    // Case-insensitive, so the order does not depend on capital letters.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& name : names) {
        Material material;
        // A file entry wins over a suggestion. A suggestion fills only "contains", never traces.
        // With neither, the entry holds just the name and keeps Source::Unknown.
        if (const Entry* entry = m_file.find(name)) {
            material.entry = *entry;
            material.source = Source::Entry;
        } else if (const std::optional<Set> suggestion = suggest(name)) {
            material.entry.name = name;
            material.entry.contains = *suggestion;
            material.source = Source::Suggestion;
        } else {
            material.entry.name = name;
        }
        m_materials.push_back(material);
    }
    // fill selects row 0, and currentRowChanged then calls showMaterial for it.
    fill();
    m_list->setFocus();
    // Centred on its screen, and never larger than it.
    screenplacement::place(this, sizeHint());
    screenplacement::keepOnScreen(this);
}

AllergenEingabe::~AllergenEingabe() = default;

// The dialog is built and run inside the current Prompter's callback. The result is true only for
// Accepted, which accept() reaches only after a successful save.
bool AllergenEingabe::open(QWidget* parent, const QString& recipeFolder) {
    return Prompter::current().openDialog(QStringLiteral("AllergenEingabe"), [&] {
        AllergenEingabe dialog(recipeFolder, parent);
        return dialog.exec();
    }) == QDialog::Accepted;
}

void AllergenEingabe::buildControls() {
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("materials"));
    m_fileLine = new QLabel(this);
    m_fileLine->setWordWrap(true);
    // Shown only after a damaged load.
    m_fileLine->hide();
    QPalette warning = m_fileLine->palette();
    warning.setColor(QPalette::WindowText, kWarning);
    m_fileLine->setPalette(warning);
    m_state = new QLabel(this);
    m_state->setWordWrap(true);

    auto* boxes = new QGridLayout;
    auto* containsHead = new QLabel(QStringLiteral("enthält"), this);
    auto* tracesHead = new QLabel(QStringLiteral("Kann Spuren enthalten"), this);
    boxes->addWidget(containsHead, 0, 0);
    boxes->addWidget(tracesHead, 0, 1);
    int row = 1;
    // Lays one allergen's kind boxes in rows of perRow, indented 24 px and spanning both columns;
    // for example, six kinds with perRow 4 give one row of four and one row of two.
    const auto kindRow = [this, boxes, &row](const auto& kindNames, auto& kindBoxes, int perRow) {
        for (std::size_t k = 0; k < kindNames.size(); k += std::size_t(perRow)) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(24, 0, 0, 0);
            for (std::size_t i = k; i < kindNames.size() && i < k + std::size_t(perRow); ++i) {
                kindBoxes[i] = new QCheckBox(kindNames[i], this);
                line->addWidget(kindBoxes[i]);
            }
            line->addStretch();
            boxes->addLayout(line, row++, 0, 1, 2);
        }
    };
    // Tab runs row by row: "enthält", then "Spuren", then the kinds below.
    for (int a = 0; a < kAllergenCount; ++a) {
        m_contains[std::size_t(a)] = new QCheckBox(names()[std::size_t(a)], this);
        m_traces[std::size_t(a)] = new QCheckBox(QStringLiteral("Spuren"), this);
        // The caption is short for the eye; a screen reader names the allergen too.
        m_traces[std::size_t(a)]->setAccessibleName(QStringLiteral("Spuren: ") + names()[std::size_t(a)]);
        boxes->addWidget(m_contains[std::size_t(a)], row, 0);
        boxes->addWidget(m_traces[std::size_t(a)], row, 1);
        ++row;
        if (Allergen(a) == Allergen::Gluten)
            kindRow(cerealNames(), m_cereals, kCerealCount);
        if (Allergen(a) == Allergen::Nuts)
            kindRow(nutNames(), m_nuts, 4);
    }
    boxes->setVerticalSpacing(2);

    m_confirm = new QPushButton(QStringLiteral("&Bestätigen"), this);
    // Without auto-default, a focused Bestätigen button does not take Enter away from OK.
    m_confirm->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Rohstoffe"), this));
    left->addWidget(m_list, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_state);
    right->addLayout(boxes);
    right->addStretch();
    auto* confirmRow = new QHBoxLayout;
    confirmRow->addWidget(m_confirm);
    confirmRow->addStretch();
    right->addLayout(confirmRow);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(m_fileLine);
    whole->addLayout(columns, 1);
    whole->addWidget(buttons);

    // Every change of the current row refills the boxes from that row's entry.
    connect(m_list, &QListWidget::currentRowChanged, this, &AllergenEingabe::showMaterial);
    for (auto* box : m_contains)
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            // Unticking cereals or nuts takes their kinds with them.
            if (!on && !m_filling) {
                // While m_filling is set, the kind boxes' handlers and boxesChanged do nothing.
                // The entry is then rebuilt once, by the boxesChanged call below, after every kind
                // has been cleared.
                m_filling = true;
                if (box == m_contains[std::size_t(Allergen::Gluten)])
                    for (auto* kind : m_cereals)
                        kind->setChecked(false);
                if (box == m_contains[std::size_t(Allergen::Nuts)])
                    for (auto* kind : m_nuts)
                        kind->setChecked(false);
                m_filling = false;
            }
            boxesChanged();
        });
    for (auto* box : m_traces)
        connect(box, &QCheckBox::toggled, this, &AllergenEingabe::boxesChanged);
    // Returns a handler bound to one allergen's "enthält" box. Ticking that box under m_filling
    // keeps its own boxesChanged call from rebuilding the entry twice.
    const auto kindToggled = [this](QCheckBox* allergen) {
        return [this, allergen](bool on) {
            // A kind brings its allergen with it.
            if (on && !m_filling) {
                m_filling = true;
                allergen->setChecked(true);
                m_filling = false;
            }
            boxesChanged();
        };
    };
    for (auto* box : m_cereals)
        connect(box, &QCheckBox::toggled, this, kindToggled(m_contains[std::size_t(Allergen::Gluten)]));
    for (auto* box : m_nuts)
        connect(box, &QCheckBox::toggled, this, kindToggled(m_contains[std::size_t(Allergen::Nuts)]));
    connect(m_confirm, &QPushButton::clicked, this, &AllergenEingabe::confirm);
    connect(buttons, &QDialogButtonBox::accepted, this, &AllergenEingabe::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AllergenEingabe::reject);
}

// Checked in this order: unknown and untouched first, then confirmed, then an untouched
// suggestion; anything else reads as not confirmed.
QString AllergenEingabe::stateText(const Material& m) const {
    if (m.source == Source::Unknown && !m.touched)
        return QStringLiteral("Ohne Angabe: kein Eintrag und kein Vorschlag");
    if (m.entry.confirmed)
        return QStringLiteral("Bestätigt");
    if (m.source == Source::Suggestion && !m.touched)
        return QStringLiteral("Vorschlag aus dem Namen – nicht bestätigt");
    return QStringLiteral("nicht bestätigt");
}

// A confirmed material shows its bare name; every other state adds a marker, tested in the same
// order as in stateText after the confirmed case.
QString AllergenEingabe::itemText(const Material& m) const {
    if (m.entry.confirmed)
        return m.entry.name;
    if (m.source == Source::Unknown && !m.touched)
        return m.entry.name + QStringLiteral("  – ohne Angabe");
    if (m.source == Source::Suggestion && !m.touched)
        return m.entry.name + QStringLiteral("  – Vorschlag");
    return m.entry.name + QStringLiteral("  – nicht bestätigt");
}

void AllergenEingabe::fill() {
    m_list->clear();
    for (const Material& material : m_materials)
        m_list->addItem(itemText(material));
    // clear() leaves no current row, so setCurrentRow(0) always emits currentRowChanged. An empty
    // list calls showMaterial(-1) directly to disable the boxes.
    if (!m_materials.empty())
        m_list->setCurrentRow(0);
    else
        showMaterial(-1);
}

void AllergenEingabe::showMaterial(int row) {
    // The row is -1 when the list is empty or has no selection.
    const bool valid = row >= 0 && row < int(m_materials.size());
    // Keeps the setChecked calls below from running boxesChanged and the kind cascades, which
    // would mark the row touched.
    m_filling = true;
    // An invalid row shows a default Entry, which leaves every box unticked.
    const Entry entry = valid ? m_materials[std::size_t(row)].entry : Entry();
    for (int a = 0; a < kAllergenCount; ++a) {
        m_contains[std::size_t(a)]->setChecked(entry.contains.has(Allergen(a)));
        m_traces[std::size_t(a)]->setChecked(entry.traces.has(Allergen(a)));
    }
    for (int k = 0; k < kCerealCount; ++k)
        m_cereals[std::size_t(k)]->setChecked(entry.contains.hasCereal(k));
    for (int k = 0; k < kNutCount; ++k)
        m_nuts[std::size_t(k)]->setChecked(entry.contains.hasNut(k));
    m_filling = false;
    m_state->setText(valid ? m_materials[std::size_t(row)].entry.name + QStringLiteral(": ") +
                                 stateText(m_materials[std::size_t(row)])
                           : QStringLiteral("Keine Rohstoffe in diesem Arbeitsbereich"));
    // findChildren finds every check box, kind boxes included.
    for (QWidget* box : findChildren<QCheckBox*>())
        box->setEnabled(valid);
    m_confirm->setEnabled(valid);
}

// Reads only the visible boxes, so trace kinds are never set here.
Entry AllergenEingabe::entryFromBoxes(const QString& name) const {
    Entry entry;
    entry.name = name;
    for (int a = 0; a < kAllergenCount; ++a) {
        if (m_contains[std::size_t(a)]->isChecked())
            entry.contains.add(Allergen(a));
        if (m_traces[std::size_t(a)]->isChecked())
            entry.traces.add(Allergen(a));
    }
    for (int k = 0; k < kCerealCount; ++k)
        if (m_cereals[std::size_t(k)]->isChecked())
            entry.contains.addCereal(k);
    for (int k = 0; k < kNutCount; ++k)
        if (m_nuts[std::size_t(k)]->isChecked())
            entry.contains.addNut(k);
    return entry;
}

void AllergenEingabe::boxesChanged() {
    const int row = m_list->currentRow();
    // Ignores toggles made while boxes are being filled, and toggles made when no valid row is
    // selected.
    if (m_filling || row < 0 || row >= int(m_materials.size()))
        return;
    Material& material = m_materials[std::size_t(row)];
    // Trace kinds have no boxes: they stay while their allergen stays ticked.
    Entry entry = entryFromBoxes(material.entry.name);
    // A stored trace kind such as one cereal survives while "Spuren" for gluten stays ticked.
    // Unticking that box drops every cereal trace kind.
    for (int k = 0; k < kCerealCount; ++k)
        if (material.entry.traces.hasCereal(k) && entry.traces.has(Allergen::Gluten))
            entry.traces.addCereal(k);
    for (int k = 0; k < kNutCount; ++k)
        if (material.entry.traces.hasNut(k) && entry.traces.has(Allergen::Nuts))
            entry.traces.addNut(k);
    // What was confirmed is no longer what the boxes show.
    entry.confirmed = false;
    material.entry = entry;
    material.touched = true;
    // The list text and the state line are updated in place, without refilling the boxes.
    m_list->item(row)->setText(itemText(material));
    m_state->setText(material.entry.name + QStringLiteral(": ") + stateText(material));
}

void AllergenEingabe::confirm() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_materials.size()))
        return;
    Material& material = m_materials[std::size_t(row)];
    material.touched = true;
    material.entry.confirmed = true;
    m_list->item(row)->setText(itemText(material));
    // On to the next raw material that still needs a person's word.
    for (int next = row + 1; next < int(m_materials.size()); ++next)
        if (!m_materials[std::size_t(next)].entry.confirmed) {
            // The row change calls showMaterial for the new row.
            m_list->setCurrentRow(next);
            return;
        }
    showMaterial(row);
}

// Only touched materials reach the file, so an untouched suggestion never becomes an entry. set()
// also skips any entry that declares the same as the stored one.
void AllergenEingabe::accept() {
    for (const Material& material : m_materials)
        if (material.touched)
            m_file.set(material.entry);
    // On failure the dialog stays open and nothing counts as accepted.
    if (!m_file.save(m_path, Clock::current().now())) {
        Prompter::current().message(QStringLiteral("Die Allergene konnten nicht gespeichert werden:\r\n") +
                                    nativepaths::shown(m_path));
        return;
    }
    // A path is kept aside only when saving replaced a damaged file.
    if (!m_file.keptAside().isEmpty())
        Prompter::current().message(QStringLiteral("Die beschädigte Datei bleibt aufbewahrt als\r\n") +
                                    nativepaths::shown(m_file.keptAside()));
    QDialog::accept();
}
