// The recipe chooser of the main window: filling, filtering while typing, workspaces, commands.
#include "app/CMehloraDlg.h"

#include "controls/CSplashScreenEx.h"
#include "platform/Paths.h"
#include "platform/ProgramStarter.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "view/Commands.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QTableWidget>
#include <QtConcurrent/QtConcurrentRun>

// Gives a name only while the edit text matches the selected item exactly. After a refill the
// index is -1, and after any typed change the texts differ, so both cases give an empty name.
QString CMehloraDlg::selectedRecipeName() const {
    const int index = m_chooser->currentIndex();
    if (index < 0 || m_chooser->itemText(index) != m_chooser->currentText())
        return {};
    return m_chooser->itemText(index);
}

// If the settings cannot be loaded or name no workspace, no background work starts. The future
// then stays invalid, and buildCatalogue builds the catalogue itself.
void CMehloraDlg::prepareCatalogue() {
    // The workspace of the last run is read ahead on the second core while the controls are
    // created; the initialisation takes it when its settings name the same workspace.
    SSaveIni settings(prefs::kFileName);
    QString workspace;
    if (!settings.load() ||
        !settings.getValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key, workspace))
        return;
    m_preparedCatalogue =
        QtConcurrent::run([folder = Catalogue::recipeFolder(paths::programFolder(), workspace)] {
            PreparedCatalogue prepared;
            prepared.folder = folder;
            prepared.catalogue.build(folder);
            prepared.sortedNames = sortedForChooser(prepared.catalogue.names());
            return prepared;
        });
}

void CMehloraDlg::buildCatalogue() {
    const QString folder = Catalogue::recipeFolder(m_programFolder, m_workspace);
    // takeResult waits for the background build if it is still running. The future is then reset,
    // so a later reinitialise does not take the result a second time and builds directly instead.
    if (m_preparedCatalogue.isValid()) {
        PreparedCatalogue prepared = m_preparedCatalogue.takeResult();
        m_preparedCatalogue = {};
        // The prepared result is dropped when the workspace chosen since then has a different
        // folder.
        if (prepared.folder == folder) {
            m_catalogue = std::move(prepared.catalogue);
            m_sortedNames = std::move(prepared.sortedNames);
            fillChooser();
            return;
        }
    }
    m_catalogue.build(folder);
    m_sortedNames = sortedForChooser(m_catalogue.names());
    fillChooser();
}

void CMehloraDlg::fillChooser() { fillChooser(m_sortedNames); }

void CMehloraDlg::fillChooser(const QStringList& sortedNames) {
    refillChooserKeepingText(sortedNames, QString());
    setWindowTitle(Catalogue::title(m_catalogue.recipeCount(), m_workspace));
}

// m_filling marks the change as programmatic, so chooserTextEdited returns at once. Index -1
// leaves no item selected, and the cursor goes to the end so that typing continues after the kept
// text.
void CMehloraDlg::refillChooserKeepingText(const QStringList& names, const QString& text) {
    m_filling = true;
    m_chooserNames->setStringList(names);
    m_chooser->setCurrentIndex(-1);
    m_chooser->setEditText(text);
    m_chooser->lineEdit()->setCursorPosition(int(text.size()));
    m_filling = false;
}

// Typing hides the splash. An empty box lists every recipe again; otherwise the filtered names are
// sorted and the title shows both counts.
void CMehloraDlg::chooserTextEdited(const QString& text) {
    if (m_filling)
        return;
    hideSplash();
    if (text.isEmpty()) {
        fillChooser();
        return;
    }
    const QStringList shown = m_catalogue.filter(text);
    refillChooserKeepingText(sortedForChooser(shown), text);
    setWindowTitle(Catalogue::filteredTitle(m_catalogue.recipeCount(), int(shown.size()), m_workspace));
}

void CMehloraDlg::hideSplash() {
    m_splashWanted = false;
    if (m_splash && m_splash->isVisible())
        m_splash->hideSplash();
}

void CMehloraDlg::workspaceChosen(int index) {
    // A negative index comes with no item, for example while the combo is being emptied, and is
    // ignored.
    if (index < 0)
        return;
    m_workspace = m_workspaceChooser->itemText(index);
    m_chosenWorkspace = m_workspace;
    // The old workspace's recipe goes before the catalogue is rebuilt, so nothing of it stays on
    // screen.
    clearShownRecipe();
    showWorkspaceInfo();
    buildCatalogue();
    applySizeRule();
}

void CMehloraDlg::chooserLeft() {
    // Shift is read at the moment of leaving. The jump applies only when there are weighing rows
    // and no piece count is being edited.
    const bool shiftRule = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) &&
                           m_weighingList->rowCount() > 0 && !m_editing;
    if (shiftRule) {
        // Shift+Tab out of the box goes straight to the last piece count.
        startPieceEdit(m_weighingList->rowCount() - 1, true);
        return;
    }
    // Text that is no command leaves the box as a recipe choice.
    if (runCommand(m_chooser->currentText()))
        return;
    leaveChooser();
}

void CMehloraDlg::openNotes() {
    if (m_hooks.openNotes)
        m_hooks.openNotes(this, m_font);
    // The envelope shows while notes exist.
    showNotesIcon();
}

void CMehloraDlg::reinitialise() {
    initialise();
    applySizeRule();
}

bool CMehloraDlg::runCommand(const QString& text) {
    const Command command = parseCommand(text);
    if (command == Command::None)
        return false;
    // The mixer capacity is read from the typed text before fillChooser empties the box.
    const std::optional<double> mixerKg = mixerCapacityOf(text);
    // Every command leaves the box empty with all recipes listed, also when it is cancelled, so that
    // leaving the box again runs nothing.
    fillChooser();
    switch (command) {
    case Command::None:
        return false;
    case Command::AltZuNeu:
        if (m_hooks.migrateOldFolders)
            m_hooks.migrateOldFolders(this);
        m_chooser->setFocus();
        reinitialise();
        return true;
    case Command::Notes:
        m_chooser->setFocus();
        openNotes();
        return true;
    case Command::Edit:
        // The view is rebuilt only when the edit hook reports a change.
        if (m_hooks.edit && m_hooks.edit(this, m_workspace))
            reinitialise();
        return true;
    case Command::Backup:
        if (m_hooks.backup)
            m_hooks.backup(this, m_workspace);
        // Reinitialises even without a backup hook.
        reinitialise();
        return true;
    case Command::Update:
        reinitialise();
        return true;
    case Command::Full:
        // The window state changes first, so the size rule works on the new size.
        showMaximized();
        applySizeRule();
        return true;
    case Command::Norm:
        showNormal();
        applySizeRule();
        return true;
    case Command::Exit:
        end(QDialog::Accepted);
        return true;
    case Command::PowerOff:
        ProgramStarter::powerOff();
        return true;
    case Command::Percent: {
        ingredientcolumns::Choice choice = m_columnChoice;
        // "/PROZENT" switches the percentage column on or off relative to the current choice.
        choice.percent = !choice.percent;
        chooseColumns(choice);
        return true;
    }
    case Command::Allergens:
        if (m_hooks.printAllergenList)
            m_hooks.printAllergenList(this);
        return true;
    case Command::Haccp:
        if (m_hooks.printHaccpReport)
            m_hooks.printHaccpReport(this);
        return true;
    case Command::Plan:
        if (m_hooks.openProductionPlan)
            m_hooks.openProductionPlan(this);
        return true;
    case Command::Costing:
        if (m_hooks.printCostList)
            m_hooks.printCostList(this);
        return true;
    case Command::Mixer: {
        ingredientcolumns::Choice choice = m_columnChoice;
        // Text without a readable capacity sets 0 kg.
        choice.mixerKg = mixerKg.value_or(0.0);
        chooseColumns(choice);
        return true;
    }
    }
    return false;
}
