/*
 * Implements the recipe editor dialog. m_lists supplies recipe names, entries by index (0 means
 * none) and folders. Picking or leaving the name loads a recipe into the text boxes. Filling
 * happens under m_filling, so the change handlers do not fire. The Save button's colour doubles as
 * the unsaved-changes flag: red means changed, green means saved. Saving writes either a base or a
 * derived recipe and records whether it is sold. It then rescans and reloads. Loading the list of
 * dependants of a base recipe runs in a worker thread and reports back through setInfo.
 */
#include "editor/RezeptEingabe.h"

#include "allergens/AllergenEingabe.h"
#include "allergens/AllergenFile.h"
#include "controls/SButton.h"
#include "controls/ScreenPlacement.h"
#include "costing/Kalkulation.h"
#include "editor/BaseRecipes.h"
#include "editor/EditorRules.h"
#include "editor/RecipeArchive.h"
#include "editor/RecipePictureFrame.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "recipes/RecipeFile.h"
#include "versions/VersionStore.h"
#include "versions/Versionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace texts = editorrules::texts;

namespace {
// CR and CR LF show as line breaks.
QString displayText(QString text) {
    // CR LF must be replaced before single CRs; the other order would turn "a\r\nb" into "a\n\nb",
    // one blank line too many.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter key count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

template <typename T> T* named(T* widget, const char* name) {
    // The widget is returned, so creating and naming a control fit in one expression.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Long captions wrap instead of widening their column, also after a "#" inside a long word.
QLabel* label(const QString& text, QWidget* parent) {
    // A zero-width space after each "#" gives word wrap a break point: "Beschreibung#Gewicht in
    // Gramm" may break right after the "#".
    auto* caption = new QLabel(displayText(text).replace(u'#', QStringLiteral("#\u200B")), parent);
    caption->setWordWrap(true);
    // An ignored horizontal size policy keeps the caption's text length out of the column width.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return caption;
}
} // namespace

RezeptEingabe::RezeptEingabe(const QString& programFolder, const QString& workspace, const QString& user,
                             QWidget* parent)
    : QDialog(parent), m_lists(programFolder, workspace), m_user(user) {
    buildControls();
    scan();
    // The tolerance is set outside m_filling and marks the recipe changed, so setChanged(false)
    // must follow to start out green.
    m_tolerance->setText(QStringLiteral("1"));
    setChanged(false);
    setInfo(texts::kRenameHint);
}

RezeptEingabe::~RezeptEingabe() = default;

// The dialog lives on the stack inside the openDialog callback; the opener reports true only for
// Accepted, which the Leave button gives.
RezeptEingabe::Opener RezeptEingabe::opener(ShareOpener share) {
    return [share](QWidget* parent, const QFont& font, const QString& programFolder, const QString& workspace,
                   const QString& user) {
        const int result = Prompter::current().openDialog(QStringLiteral("RezeptEingabe"), [&] {
            RezeptEingabe editor(programFolder, workspace, user, parent);
            editor.setFont(font);
            editor.setShareOpener(share);
            return editor.exec();
        });
        return result == QDialog::Accepted;
    };
}

void RezeptEingabe::buildControls() {
    setWindowTitle(QStringLiteral("Rezept erstellen"));
    m_nameBox = named(new QComboBox(this), "name");
    m_nameBox->setEditable(true);
    // NoInsert keeps typed names out of the list, and there is no completer because nameEdited
    // does its own filtering.
    m_nameBox->setInsertPolicy(QComboBox::NoInsert);
    m_nameBox->setCompleter(nullptr);
    // On leaving, the combo box would pick the first item equal to its text; leaving the name box
    // has a rule of its own (the last entry).
    QObject::disconnect(m_nameBox->lineEdit(), &QLineEdit::editingFinished, nullptr, nullptr);
    m_baseBox = named(new QComboBox(this), "base");
    // Long recipe names must not widen the dialog beyond the screen.
    for (QComboBox* box : {m_nameBox, m_baseBox}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    m_weighingBox = named(new QPlainTextEdit(this), "weighing");
    m_ingredientBox = named(new QPlainTextEdit(this), "ingredients");
    m_notesBox = named(new QPlainTextEdit(this), "notes");
    // A line is one line of the file: it scrolls sideways rather than breaking inside a number. Tab
    // goes on to the next control; Ctrl+Tab types a tab character.
    for (QPlainTextEdit* box : {m_weighingBox, m_ingredientBox, m_notesBox}) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setTabChangesFocus(true);
    }
    m_tolerance = named(new QLineEdit(this), "tolerance");
    m_info = named(new QPlainTextEdit(this), "info");
    // Read-only and without focus, the info box is skipped by Tab.
    m_info->setReadOnly(true);
    m_info->setFocusPolicy(Qt::NoFocus);
    m_picture = named(new RecipePictureFrame(this), "picture");
    m_created = named(new QLabel(QStringLiteral("Erstellt von:"), this), "created");
    m_created->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Doughs and fillings stay off the counter's allergen list.
    m_notSold = named(new QCheckBox(QStringLiteral("nicht im Ver&kauf"), this), "notSold");

    // Buttons are not auto-default, so the Enter key never presses whichever button has the focus;
    // Save alone is the default.
    auto makeButton = [this](const QString& caption, const char* name, ControlId id) {
        auto* b = named(new SButton(caption, this), name);
        b->setControlId(id);
        b->setAutoDefault(false);
        b->setFaceColour(plainFace());
        return b;
    };
    m_addPicture = makeButton(QStringLiteral("Bild Hinzufügen"), "addPicture", kAddPicture);
    m_deletePicture = makeButton(QStringLiteral("Bild Löschen"), "deletePicture", kDeletePicture);
    m_save = makeButton(QStringLiteral("Save"), "save", kSave);
    m_save->setDefault(true);
    m_delete = makeButton(QStringLiteral("Löschen\nUmbenennen"), "delete", kDelete);
    m_leave = makeButton(QStringLiteral("Verlassen"), "leave", kLeave);
    m_shareButton = makeButton(QStringLiteral("Teilen"), "share", kShare);
    m_shareButton->setFaceColour(shareColour());
    m_allergens = makeButton(QStringLiteral("&Allergene"), "allergens", kAllergens);
    // Costs are the owner's: the editor is only open after a login.
    m_costing = makeButton(QStringLiteral("Ka&lkulation"), "costing", kCosting);
    // The versions button has no control id, so button() never returns it.
    m_versionsButton = named(new SButton(QStringLiteral("&Versionen"), this), "versions");
    m_versionsButton->setAutoDefault(false);
    m_versionsButton->setFaceColour(plainFace());

    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(label(QStringLiteral("Rezept Name"), this));
    left->addWidget(m_nameBox);
    left->addWidget(label(QStringLiteral("GrundRezept"), this));
    left->addWidget(m_baseBox);
    left->addWidget(
        label(QStringLiteral("Allgemeine Toleranz\rwenn in Einwaage nicht anders festgelegt\rin %"), this));
    left->addWidget(m_tolerance);
    left->addWidget(m_created);
    left->addWidget(m_notSold);
    // Beside who saved it last: who saved it before, and what changed.
    left->addWidget(m_versionsButton);
    // Below it rather than in the row of buttons, which would make the dialog wider than a small screen.
    left->addWidget(m_costing);
    // The info box holds the dependants list and the delete report: it gets the larger share.
    left->addWidget(m_info, 3);
    left->addWidget(m_picture, 2);
    // The left column spans both the caption row and the text box row.
    grid->addLayout(left, 0, 0, 2, 1);
    grid->addWidget(label(QStringLiteral("Einwaage\rBeschreibung#Gewicht in Gramm#Toleranz in %"), this), 0,
                    1);
    grid->addWidget(m_weighingBox, 1, 1);
    grid->addWidget(label(QStringLiteral("Rezept\rRohstoff#Gewicht in Gramm"), this), 0, 2);
    grid->addWidget(m_ingredientBox, 1, 2);
    grid->addWidget(label(QStringLiteral("Notizen\rEinwaagenZeile#Multiplikator"), this), 0, 3);
    grid->addWidget(m_notesBox, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (SButton* b : {m_addPicture, m_deletePicture, m_save, m_delete, m_shareButton, m_allergens, m_leave})
        buttons->addWidget(b);
    // Under all four columns, so that a large font still leaves the dialog narrower than the screen.
    grid->addLayout(buttons, 2, 0, 1, 4);
    // The column stretches are 2:3:3:3, and row 1 with the text boxes takes all extra height.
    grid->setColumnStretch(0, 2);
    for (int column = 1; column <= 3; ++column)
        grid->setColumnStretch(column, 3);
    grid->setRowStretch(1, 1);

    // 617 by 483 dialog units in the dialog's font where the screen has room for them.
    screenplacement::placeInDialogUnits(this, QSize(617, 483));

    // textEdited fires only on typing, so the setEditText calls made while filtering do not filter
    // again.
    connect(m_nameBox->lineEdit(), &QLineEdit::textEdited, this, &RezeptEingabe::nameEdited);
    connect(m_nameBox, &QComboBox::activated, this, &RezeptEingabe::namePicked);
    // A base box change while filling (clear, addItems, setCurrentIndex) is ignored by baseChosen
    // through m_filling.
    connect(m_baseBox, &QComboBox::currentIndexChanged, this, &RezeptEingabe::baseChosen);
    for (QPlainTextEdit* box : {m_weighingBox, m_ingredientBox, m_notesBox})
        connect(box, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_filling)
                setChanged(true);
        });
    connect(m_tolerance, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            setChanged(true);
    });
    connect(m_notSold, &QCheckBox::toggled, this, [this] {
        if (!m_filling)
            setChanged(true);
    });
    connect(m_save, &QPushButton::clicked, this, &RezeptEingabe::save);
    connect(m_addPicture, &QPushButton::clicked, this, &RezeptEingabe::addPicture);
    connect(m_deletePicture, &QPushButton::clicked, this, &RezeptEingabe::deletePicture);
    connect(m_delete, &QPushButton::clicked, this, &RezeptEingabe::archiveRecipe);
    // Leaving accepts the dialog, and the opener reports that as true.
    connect(m_leave, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_shareButton, &QPushButton::clicked, this, &RezeptEingabe::share);
    connect(m_allergens, &QPushButton::clicked, this,
            [this] { AllergenEingabe::open(this, m_lists.recipeFolder()); });
    connect(m_versionsButton, &QPushButton::clicked, this, &RezeptEingabe::showVersions);
    connect(m_costing, &QPushButton::clicked, this, &RezeptEingabe::showCosting);
    // Both the combo box and its line edit are watched, because keys and focus go to the line
    // edit.
    for (QObject* watched : std::initializer_list<QObject*>{m_nameBox, m_nameBox->lineEdit(), m_tolerance,
                                                            m_notesBox, m_ingredientBox, m_weighingBox})
        watched->installEventFilter(this);
    m_nameBox->setFocus();
}

// The search is linear over eight buttons; an id none of them carries gives nullptr.
SButton* RezeptEingabe::button(ControlId id) const {
    for (SButton* b :
         {m_addPicture, m_deletePicture, m_save, m_delete, m_leave, m_shareButton, m_allergens, m_costing})
        if (b->controlId() == id)
            return b;
    return nullptr;
}

bool RezeptEingabe::saveIsGreen() const { return m_save->faceColour() == greenMark(); }

void RezeptEingabe::setChanged(bool changed) { m_save->setFaceColour(changed ? redMark() : greenMark()); }

// m_infoText keeps the text with its CR line ends; only the box shows it converted.
void RezeptEingabe::setInfo(const QString& text) {
    m_infoText = text;
    m_info->setPlainText(displayText(text));
}

void RezeptEingabe::setBoxText(QPlainTextEdit* box, const QString& text) {
    // The rollback restores the earlier value of m_filling, so nested fills stay guarded until the
    // outermost one ends.
    const QScopedValueRollback<bool> filling(m_filling, true);
    box->setPlainText(displayText(text));
}

bool RezeptEingabe::eventFilter(QObject* watched, QEvent* event) {
    const bool nameBox = watched == m_nameBox || watched == m_nameBox->lineEdit();
    // Enter in the name or tolerance field saves and is consumed, so the combo box does not act on
    // it as well.
    if ((nameBox || watched == m_tolerance) && isEnter(event)) {
        save();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* box = qobject_cast<QPlainTextEdit*>(watched);
        // Tab moves focus in these boxes, so Ctrl+Tab is the way to type a tab character.
        if (box && key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            box->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    // While save moves the focus itself, m_movingFocus keeps these handlers from running here,
    // because save calls them directly.
    if (event->type() == QEvent::FocusOut && !m_movingFocus) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup or a message box taking the focus is not leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // Focus passing between the combo box and its own line edit is not leaving the name
            // box, so neither may still have the focus.
            if (nameBox && !m_nameBox->hasFocus() && !m_nameBox->lineEdit()->hasFocus())
                nameBoxLeft();
            else if (watched == m_notesBox)
                notesLeft();
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_notesBox)
            setInfo(texts::kNotesHelp);
        else if (watched == m_ingredientBox)
            ingredientsEntered();
    }
    // All remaining events, and these focus events too, go on unconsumed.
    return QDialog::eventFilter(watched, event);
}

void RezeptEingabe::scan() {
    m_lists.scan();
    // Sorted once per scan: refilling after a cleared name box or a load reuses them.
    m_sortedNames = sortedForChooser(m_lists.names());
    m_sortedBaseNames = sortedForChooser(m_lists.baseNames());
    refillNames();
    // The empty selection finds no row unless the list holds an empty name, so the box usually
    // starts with no selection.
    fillBaseBox(m_sortedBaseNames, QString());
    const QScopedValueRollback<bool> filling(m_filling, true);
    // No base selected means a new recipe is treated as a base recipe (see chosenBase).
    m_baseBox->setCurrentIndex(-1);
}

void RezeptEingabe::refillNames() {
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_nameBox->clear();
    m_nameBox->addItems(m_sortedNames);
    m_nameBox->setCurrentIndex(-1);
    m_nameBox->setEditText(QString());
    // The title shows the full recipe count after a refill.
    setWindowTitle(texts::title(m_lists.recipeCount()));
}

void RezeptEingabe::fillBaseBox(const QStringList& names, const QString& selected) {
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_baseBox->clear();
    m_baseBox->addItems(names);
    // When selected is not in names, indexOf gives -1 and the box has no selection.
    m_baseBox->setCurrentIndex(int(names.indexOf(selected)));
}

std::optional<QString> RezeptEingabe::selectedName() const {
    const QString text = m_nameBox->currentText();
    // Only typed text that matches an item exactly, including case, counts as selected; other text
    // gives nullopt.
    const int row = m_nameBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return std::nullopt;
    return m_nameBox->itemText(row);
}

QString RezeptEingabe::chosenBase() const {
    // With no selection the result is empty, which callers read as "save as a base recipe".
    return m_baseBox->currentIndex() < 0 ? QString() : m_baseBox->currentText();
}

QString RezeptEingabe::pictureTarget(const QString& name) const {
    // Base recipes keep their pictures in the base folder and derived ones in the recipe folder:
    // "Brot" with no base chosen gives baseFolder() + "Brot" + the picture extension.
    return (chosenBase().isEmpty() ? m_lists.baseFolder() : m_lists.recipeFolder()) + name +
           recipefile::kPictureExtension;
}

void RezeptEingabe::nameEdited(const QString& text) {
    if (m_filling)
        return;
    // Any typing marks the recipe changed, even before anything is loaded.
    setChanged(true);
    if (text.isEmpty()) {
        refillNames();
        return;
    }
    // clear() also wipes the edit text, so the typed text is put back and the cursor set to its
    // end for typing to go on.
    const QStringList shown = m_lists.filter(text);
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_nameBox->clear();
    m_nameBox->addItems(sortedForChooser(shown));
    m_nameBox->setCurrentIndex(-1);
    m_nameBox->setEditText(text);
    m_nameBox->lineEdit()->setCursorPosition(int(text.size()));
    // The title then shows how many of all recipes match the filter.
    setWindowTitle(texts::filteredTitle(m_lists.recipeCount(), m_nameBox->count()));
}

void RezeptEingabe::namePicked(int row) {
    setInfo(QString());
    if (row < 0) {
        refillNames();
        return;
    }
    // Picking uses the first entry with that name, while leaving the box uses the last.
    const int result = loadIntoEditor(m_lists.firstEntry(m_nameBox->itemText(row)));
    if (result != editorrules::LoadedRecipe::Loaded)
        setInfo(result == editorrules::LoadedRecipe::BaseMissing ? texts::kBaseLoadFailed
                                                                 : texts::kLoadFailed);
    // The recipe counts as unchanged even after a failed load.
    setChanged(false);
}

void RezeptEingabe::nameBoxLeft() {
    // Index 0 means no recipe of that name, and the editor then keeps its current contents.
    const int index = m_lists.lastEntry(m_nameBox->currentText());
    if (index == 0)
        return;
    m_picturePath = recipefile::picturePath(m_lists.at(index).path);
    // The frame is cleared first, so a picture still being drawn for an earlier name does not
    // appear.
    m_picture->clear();
    if (!QFile::exists(m_picturePath))
        m_picturePath = m_lists.fallbackPicture();
    m_picture->draw(m_picturePath);
    if (loadIntoEditor(index) != editorrules::LoadedRecipe::Loaded)
        setInfo(texts::kLoadFailed);
}

int RezeptEingabe::loadIntoEditor(int index) {
    setInfo(QString());
    const auto loaded = editorrules::loadIntoEditor(m_lists.at(index).path, m_lists);
    // When the file is no recipe or cannot be opened, the boxes are left as they were; other
    // results, such as a missing base, still fill them.
    if (loaded.result == editorrules::LoadedRecipe::NotRecipe ||
        loaded.result == editorrules::LoadedRecipe::CannotOpen)
        return loaded.result;
    m_createdText = loaded.createdText;
    m_created->setText(displayText(m_createdText));
    m_loadedBase = loaded.baseRecipe;
    if (m_loadedBase.isEmpty())
        fillBaseBox(m_sortedBaseNames, QString());
    else
        fillBaseBox({QString(), m_loadedBase}, m_loadedBase);
    setBoxText(m_weighingBox, loaded.weighingText);
    setBoxText(m_ingredientBox, loaded.ingredientText);
    {
        // The tolerance is a QLineEdit, which setBoxText does not cover, so it gets its own guard.
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_tolerance->setText(loaded.toleranceText);
    }
    setBoxText(m_notesBox, loaded.notesText);
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        // The check box shows the opposite of whether the allergen file lists the recipe as sold.
        m_notSold->setChecked(!allergens::isSoldIn(m_lists.recipeFolder(), m_lists.at(index).name));
    }
    // A warning from the load replaces the info cleared at the start.
    if (!loaded.warning.isEmpty())
        setInfo(loaded.warning);
    return loaded.result;
}

void RezeptEingabe::baseChosen(int row) {
    if (m_filling || row < 0)
        return;
    const QString name = m_baseBox->itemText(row);
    // The empty entry and names without a file both give the new-base hint and leave the
    // ingredients alone.
    const int index = name.isEmpty() ? 0 : m_lists.firstEntry(name);
    if (index == 0 || m_lists.at(index).path.isEmpty()) {
        setInfo(texts::kNewBase);
        return;
    }
    const auto base = recipefile::readRecipeFile(m_lists.at(index).path);
    // A base recipe file that cannot be read changes nothing and shows nothing.
    if (base.status != recipefile::ReadResult::Status::Ok)
        return;
    // Choosing a base replaces the whole ingredient box with the base's ingredient lines.
    setBoxText(m_ingredientBox, baserecipes::linesText(base.data.ingredientLines));
    setChanged(true);
    setInfo(texts::chosenBase(name));
}

void RezeptEingabe::save() {
    // Leaving the field that has the focus runs its handler (reload, notes check) first.
    QWidget* had = focusWidget();
    // m_movingFocus keeps the event filter from running the leave handlers, which run just below
    // for the widget that had the focus.
    m_movingFocus = true;
    focusNextChild();
    m_movingFocus = false;
    if (had == m_nameBox || had == m_nameBox->lineEdit())
        nameBoxLeft();
    else if (had == m_notesBox)
        notesLeft();

    // Blanks around a name would make a second recipe that looks like the first.
    const QString name = m_nameBox->currentText().trimmed();
    if (name.isEmpty()) {
        Prompter::current().message(texts::kNoName);
        return;
    }
    // A non-empty refusal text means the name is not allowed.
    if (const QString refusal = editorrules::nameRefusal(name); !refusal.isEmpty()) {
        Prompter::current().message(refusal);
        setChanged(true);
        return;
    }
    const editorrules::SaveContext context{m_lists,
                                           m_user,
                                           m_loadedBase,
                                           m_weighingBox->toPlainText(),
                                           m_ingredientBox->toPlainText(),
                                           recipefile::oneLine(m_tolerance->text()),
                                           m_notesBox->toPlainText(),
                                           [this](const QString& text) { setInfo(text); }};
    const QString baseName = chosenBase();
    const bool derived = !baseName.isEmpty();
    bool saved = false;
    // The last error is cleared first, so a failure text left over from an earlier write is not
    // shown for this save.
    atomicfile::clearLastError();
    if (derived) {
        const int base = m_lists.firstBaseEntry(baseName);
        // Without a base entry that has a file, nothing is written and the recipe stays marked
        // changed.
        if (base == 0 || m_lists.at(base).path.isEmpty()) {
            setInfo(texts::kBaseNotFound);
            setChanged(true);
            return;
        }
        saved = editorrules::saveDerivedRecipe(context, m_lists.recipeFile(name), name, m_lists.at(base).path,
                                               baseName);
    } else {
        saved = editorrules::saveBaseRecipe(context, m_lists.baseFile(name), name);
    }
    if (!saved) {
        // The old file is untouched; the reason (a full disk, say) tells what to do about it.
        const QString reason = atomicfile::lastFailureText();
        setInfo(reason.isEmpty() ? texts::kSaveFailed : texts::kSaveFailed + QStringLiteral("\r\n") + reason);
        setChanged(true);
        return;
    }
    setInfo(texts::kSaved);
    setChanged(false);
    QString markMessage;
    // The recipe is sold unless the box is checked; a failure to record this leaves Save red so
    // the user tries again.
    if (!allergens::markSold(m_lists.recipeFolder(), name, !m_notSold->isChecked(), Clock::current().now(),
                             &markMessage))
        setChanged(true);
    if (!markMessage.isEmpty())
        Prompter::current().message(markMessage);
    // The rescan picks up the new or moved file; the saved name is then selected again without
    // running the change handlers.
    scan();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_nameBox->setCurrentIndex(m_nameBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // The file just written, not a base recipe that happens to share its name.
    if (derived && loadIntoEditor(m_lists.lastEntry(name)) != editorrules::LoadedRecipe::Loaded)
        Prompter::current().message(texts::kLoadFailed);
}

void RezeptEingabe::addPicture() {
    const auto name = selectedName();
    // There are three refusals: text that is no item, an empty item, and a name without a saved
    // recipe.
    if (!name) {
        setInfo(texts::kPictureNoSelection);
        return;
    }
    if (name->isEmpty()) {
        setInfo(texts::kPictureNoName);
        return;
    }
    if (m_lists.firstEntry(*name) == 0) {
        setInfo(texts::kPictureUnsaved);
        return;
    }
    const QString chosen =
        Prompter::current().chooseFile(QStringLiteral("Bild Hinzufügen"), QString(), texts::kPictureFilter);
    // An empty result means the chooser was cancelled.
    if (chosen.isEmpty())
        return;
    QFile source(chosen);
    // A source file that cannot be opened writes nothing and gives no message.
    if (source.open(QIODevice::ReadOnly)) {
        // The old picture is kept as a version before it is overwritten; without that, nothing is
        // written.
        if (const versions::Kept kept = versions::keepBeforeReplacing(pictureTarget(*name)); !kept.ok) {
            Prompter::current().message(kept.message);
            return;
        }
        atomicfile::write(pictureTarget(*name), source.readAll());
    }
    // The name box handler redraws the new picture and reloads the recipe.
    nameBoxLeft();
}

void RezeptEingabe::deletePicture() {
    const auto name = selectedName();
    if (!name) {
        setInfo(texts::kNothingSelected);
        return;
    }
    if (name->isEmpty()) {
        setInfo(texts::kDeleteNoName);
        return;
    }
    if (!Prompter::current().question(texts::kReallyDelete, texts::kDeleteCaption))
        return;
    const QString picture = pictureTarget(*name);
    // A version of the picture is kept before removal; if that fails, the picture stays.
    if (const versions::Kept kept = versions::keepBeforeReplacing(picture); !kept.ok) {
        Prompter::current().message(kept.message);
        return;
    }
    // Only an existing picture is removed, so deleting a missing one is not reported as an error.
    if (QFile::exists(picture) && !QFile::remove(picture))
        Prompter::current().message(texts::kNotDeleted);
    nameBoxLeft();
}

void RezeptEingabe::archiveRecipe() {
    setInfo(texts::kArchiveHint);
    const auto name = selectedName();
    if (!name) {
        setInfo(texts::kNothingSelected);
        return;
    }
    const int index = m_lists.firstEntry(*name);
    if (index == 0) {
        Prompter::current().message(texts::kNoSuchRecipe);
        return;
    }
    // Only a base recipe lists its dependants in the question, so the user sees which recipes use
    // it before it goes.
    const QString dependants =
        m_lists.isBase(index)
            ? baserecipes::dependantsText(baserecipes::findDependants(*name, m_lists.derivedEntries()))
            : QString();
    if (!Prompter::current().question(texts::deleteQuestion(*name, dependants), texts::kDeleteCaption))
        return;
    using Status = recipearchive::Outcome::Status;
    const auto outcome = recipearchive::archiveRecipe(m_lists.at(index).path, *name, m_lists.archiveFolder(),
                                                      m_user, Clock::current().now());
    // A file that is no recipe ends here without any message.
    if (outcome.status == Status::NotRecipe)
        return;
    setInfo(outcome.info);
    // When no archive copy could be made, the lists are left as they were.
    if (outcome.status == Status::NotArchived)
        return;
    // The text boxes keep the recipe, so that saving under a new name completes a rename.
    scan();
    const QScopedValueRollback<bool> filling(m_filling, true);
    // The base box is set back to the loaded recipe's base, or to the empty entry, under m_filling
    // so that baseChosen does not overwrite the ingredients.
    const int row = m_baseBox->findText(m_loadedBase, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_baseBox->setCurrentIndex(row >= 0 ? row : m_baseBox->findText(QString()));
}

void RezeptEingabe::notesLeft() {
    // A message comes only when findNotesError finds a bad line.
    if (const auto match = editorrules::findNotesError(m_notesBox->toPlainText()))
        Prompter::current().message(texts::notesError(*match));
}

void RezeptEingabe::ingredientsEntered() {
    // An unknown name clears the info box, while a derived recipe leaves it as it is.
    const int index = m_lists.lastEntry(m_nameBox->currentText());
    if (index == 0) {
        setInfo(QString());
        return;
    }
    if (!m_lists.isBase(index))
        return;
    const QString baseName = m_lists.at(index).name;
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        setInfo(baserecipes::dependantsText(watcher->result()));
        watcher->deleteLater();
        Q_EMIT dependantsShown();
    });
    // The entries are copied into the worker's capture, so the worker thread never reads m_lists;
    // the result is shown on the UI thread, which then emits dependantsShown.
    watcher->setFuture(QtConcurrent::run([baseName, entries = m_lists.derivedEntries()] {
        return baserecipes::findDependants(baseName, entries);
    }));
}

void RezeptEingabe::share() {
    if (!m_share) {
        Prompter::current().message(texts::kNoSharing);
        return;
    }
    const int index = m_lists.lastEntry(m_nameBox->currentText());
    // An unknown name shares without a picture path.
    const QString picture = index == 0 ? QString() : recipefile::picturePath(m_lists.at(index).path);
    Prompter::current().openDialog(QStringLiteral("FTPupload"), [&] { return m_share(*this, picture); });
}

void RezeptEingabe::showVersions() {
    // Here the name is trimmed before the lookup, as save trims it.
    const int index = m_lists.lastEntry(m_nameBox->currentText().trimmed());
    if (index == 0) {
        setInfo(QStringLiteral("Versionen gibt es nur von gespeicherten Rezepten.\r\nWähle ein Rezept aus."));
        return;
    }
    const QString name = m_lists.at(index).name;
    // A false result from Versionen::open changes nothing in the editor.
    if (!Versionen::open(this, m_lists.at(index).path, m_user))
        return;
    // The restored state may have moved between "Grund" and the recipe folder.
    scan();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_nameBox->setCurrentIndex(m_nameBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    nameBoxLeft();
    // The boxes were just reloaded from the restored file, so there is nothing unsaved.
    setChanged(false);
    setInfo(QStringLiteral("Version wiederhergestellt"));
}

void RezeptEingabe::showCosting() {
    const int index = m_lists.lastEntry(m_nameBox->currentText().trimmed());
    if (index == 0) {
        setInfo(
            QStringLiteral("Kalkulation gibt es nur von gespeicherten Rezepten.\r\nWähle ein Rezept aus."));
        return;
    }
    // The costing opens either way; a red Save button only adds the hint that unsaved edits are
    // not counted.
    if (!saveIsGreen())
        setInfo(QStringLiteral("Die Kalkulation rechnet mit dem Rezept, wie es gespeichert ist."));
    Kalkulation::open(this, m_lists.recipeFolder(), m_lists.at(index).name, m_user);
}
