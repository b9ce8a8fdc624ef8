#include "app/Wiring.h"

#include "allergens/AllergenPrint.h"
#include "allergens/Rollup.h"
#include "app/CMehloraDlg.h"
#include "backup/FolderMigration.h"
#include "backup/SensorBackup.h"
#include "backup/StickCheck.h"
#include "backup/SynWin.h"
#include "controls/IconSet.h"
#include "controls/SStatusPic.h"
#include "costing/CostPrint.h"
#include "costing/CostWalk.h"
#include "costing/PriceFile.h"
#include "editor/RezeptEingabe.h"
#include "editor/RezeptKopie.h"
#include "haccp/dia_Haccp.h"
#include "monitoring/PendingReasons.h"
#include "monitoring/SensorMonitor.h"
#include "notes/NoteFile.h"
#include "notes/Win_Notizen.h"
#include "planning/Production.h"
#include "planning/Produktionsplan.h"
#include "platform/Clock.h"
#include "platform/FileAssociation.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Volumes.h"
#include "recipes/RecipeFile.h"
#include "sensors/SensorKeys.h"
#include "sensors/dia_ServerLogs.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "sharing/FTPupload.h"
#include "update/UpdateStart.h"
#include "users/EditCommand.h"
#include "users/Einstellung.h"
#include "users/Workspaces.h"
#include "users/ersterstart.h"
#include "users/password.h"
#include "versions/VersionStore.h"
#include "view/MixerBatches.h"
#include "view/RecipePrint.h"
#include "watercalc/Thermo_mix.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {

// "/EDIT": the login, then the editor or the settings; true when the window must initialise again.
bool editAfterLogin(CMehloraDlg& window, const EditorOpener& openEditor, const Synchroniser& synchronise) {
    const QString folder = window.programFolder();
    const users::Preferences prefs = window.preferences();
    const users::LoginResult login = users::login(&window, window.windowFont(), folder);
    bool reinitialise = false;
    users::EditSteps steps;
    steps.openSettings = [&] {
        SettingsFields fields;
        fields.programFolder = folder;
        fields.workspace = prefs.workspace;
        // The backup folder comes from "gruppe.ini" in the dialog itself; no user is selected.
        fields.fontSize = QString::number(prefs.fontSize);
        fields.largeStart = prefs.fullScreen;
        fields.autoStart = prefs.autoStart;
        fields.temperatureLog = prefs.serverStart;
        fields.port = QString::number(prefs.serverPort);
        fields.loggedInUser = login.userName;
        fields.versionsPerRecipe = QString::number(versions::limit());
        return users::openSettings(&window, fields);
    };
    steps.openEditor = [&](const QString& user) {
        const bool confirmed =
            openEditor && openEditor(&window, window.windowFont(), folder, prefs.workspace, user);
        // A recipe saved before Escape must be in the list too.
        reinitialise = true;
        return confirmed;
    };
    steps.synchronise = [&](const QString& computerSide, const QString& backupSide) {
        if (synchronise)
            synchronise(&window, computerSide, backupSide);
    };
    steps.reinitialise = [&] { reinitialise = true; };
    users::runEditCommand(login, folder, prefs.workspace, steps);
    return reinitialise;
}

// The temperature report of the window's workspace, its dialog over `parent`; the line to show.
QString haccpReport(CMehloraDlg& window, QWidget* parent) {
    return dia_Haccp::openReport(parent, window.windowFont(), window.programFolder(), window.workspace(),
                                 *window.prefs());
}

// The scheduled backup of the sensor data on a worker thread; its outcome reaches status line 1058
// through a queued signal.
std::function<void()> sensorBackupOf(CMehloraDlg* window) {
    auto* runner = new sensorbackup::SensorBackupRunner(window);
    QLabel* status = window->statusLine();
    QObject::connect(
        runner, &sensorbackup::SensorBackupRunner::finished, status,
        [status](const QString& text) {
            if (!text.isEmpty())
                status->setText(text);
        },
        Qt::QueuedConnection);
    return [runner, window] { runner->start(window->programFolder(), window->workspace()); };
}

// The name of the Mehlora user who logs in for a record that names who did something; nothing
// when the login was cancelled or the password fits nobody. The box stands over `parent`, or over
// the window.
std::optional<QString> signedInName(CMehloraDlg* window, const QString& caption, QWidget* parent = nullptr) {
    const users::LoginResult login =
        users::login(parent ? parent : window, window->windowFont(), window->programFolder(), caption);
    if (login.choice == users::LoginChoice::Cancelled || login.userName.isEmpty())
        return std::nullopt;
    return login.userName;
}

// The kept limit questions, asked one after another once no reading waits for them. A question
// that comes up while one is asked joins the same round.
void askLimitQuestions(CMehloraDlg* window, const std::shared_ptr<bool>& asking) {
    if (*asking || !window->prefs())
        return;
    *asking = true;
    const auto done = qScopeGuard([asking] { *asking = false; });
    monitoring::askPendingReasons(
        paths::join(window->programFolder(), sensors::kDataFolder), *window->prefs(),
        [window] { return signedInName(window, QStringLiteral("Anmelden: Grund der Abweichung")); });
}

// The sensor monitoring while this window owns the sensors (the same as the service runs), drawing
// on the window's lamp, status line and message area.
void wireSensors(MainWindowHooks& hooks) {
    auto monitor = std::make_shared<std::unique_ptr<monitoring::SensorMonitor>>();
    auto asking = std::make_shared<bool>(false);
    hooks.startSensorServer = [monitor, asking](QWidget* widget, int port, std::shared_ptr<SSaveIni> prefs) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        if (!*monitor) {
            monitoring::MonitorSurface surface;
            surface.stopLampAnimation = [window] { window->lamp()->stopLampAnimation(); };
            surface.setLampIcon = [window](int slot) { window->lamp()->setIconSlot(slot); };
            surface.setStatusLine = [window](const QString& text) { window->statusLine()->setText(text); };
            surface.appendMessageLine = [window](const QString& line) { window->appendMessageLine(line); };
            surface.showServerState = [window](bool listening) {
                SStatusPic* lamp = window->lamp();
                lamp->setLampColour(listening ? QColor(51, 235, 51) : QColor(255, 25, 30));
                lamp->setIconSlot(listening ? IconSet::kNetworkDevice : IconSet::kAlarmLight);
                if (!listening)
                    lamp->startLampAnimation();
            };
            surface.restartSplashTimer = [window] { window->timer(CMehloraDlg::kSplashTimer)->start(); };
            surface.report = [window](const QString& line) {
                qInfo().noquote() << line;
                window->statusLine()->setText(line);
                window->appendMessageLine(line);
            };
            // Asked from the event loop, never from inside a reading: the sensor has its answer first.
            surface.questionsWaiting = [window, asking] {
                QTimer::singleShot(0, window, [window, asking] { askLimitQuestions(window, asking); });
            };
            *monitor = std::make_unique<monitoring::SensorMonitor>(
                window->programFolder(), monitoring::SensorOwnership::Holder::Window,
                [window] { return window->prefs(); }, [window] { return window->firmwareList(); }, surface);
            (*monitor)->setScheduledBackup(sensorBackupOf(window));
        }
        const bool owned = (*monitor)->owns();
        if ((*monitor)->start(static_cast<quint16>(port)) == monitoring::SensorMonitor::Start::OwnedElsewhere)
            return QString();
        // Taken over from the service: what it stored since this window read the preferences.
        if (!owned && prefs)
            prefs->load();
        return sensors::localIPv4Text();
    };
    hooks.stopSensorServer = [monitor] {
        if (*monitor)
            (*monitor)->stop();
    };
    hooks.sensorServiceNote = [monitor](int port) {
        if (!*monitor || (*monitor)->owns())
            return QString();
        if ((*monitor)->holderElsewhere() == monitoring::SensorOwnership::Holder::Window)
            return QStringLiteral("Sensor-Server läuft in einem anderen Fenster");
        return QStringLiteral("Sensor-Dienst läuft, Port ") + QString::number(port);
    };
    hooks.sensorServerListening = [monitor] { return *monitor && (*monitor)->listening(); };
    hooks.keepSensorServerListening = [monitor] {
        if (*monitor)
            (*monitor)->keepListening();
    };
    hooks.openLogViewer = [](QWidget* widget, const QFont& font, std::shared_ptr<SSaveIni> prefs) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        dia_ServerLogs::Hooks viewer;
        // A limit changed in the viewer names the user who signed in, as "/EDIT" asks.
        viewer.askLogin = [window](QWidget* parent) {
            return signedInName(window, QStringLiteral("Anmelden: Grenzwerte ändern"), parent);
        };
        viewer.openReport = [window](QWidget* parent) { return haccpReport(*window, parent); };
        dia_ServerLogs::open(window, font, std::move(prefs), std::move(viewer));
    };
    hooks.dailySensorCheck = [monitor] {
        if (*monitor)
            (*monitor)->dailyCheck();
    };
}

// A marked USB stick that appears: the login, then the synchronisation of the current workspace.
void wireStick(MainWindowHooks& hooks, const Synchroniser& synchronise) {
    auto watch = std::make_shared<stick::VolumeWatch>(volumes::removableRoots());
    hooks.pollVolumes = [watch, synchronise](QWidget* widget) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        watch->poll(volumes::removableRoots(), [&](const QStringList& roots) {
            stick::StickSteps steps;
            steps.hideSplash = [window] { window->hideSplash(); };
            steps.login = [window](const QString& caption) {
                const users::LoginResult login =
                    users::login(window, window->windowFont(), window->programFolder(), caption);
                return login.choice != users::LoginChoice::Cancelled && !login.userName.isEmpty();
            };
            steps.synchronise = [&](const QString& computerSide, const QString& backupBase) {
                if (synchronise)
                    synchronise(window, computerSide, backupBase);
            };
            stick::checkForSyncStick(roots, window->programFolder(), window->workspace(), steps);
        });
    };
}

// What a baker reaches for during a shift: the printed recipe, the notes, the water temperature.
void wireShiftTools(MainWindowHooks& hooks) {
    hooks.notesExist = [] { return notes::hasNote(notes::kFileName); };
    hooks.openNotes = [](QWidget* window, const QFont& font) { Win_Notizen::open(window, font); };
    hooks.openWaterCalculator = [](QWidget* window, const QFont& font) {
        Thermo_mix::open(window, static_cast<CMehloraDlg*>(window)->ingredientList(), font);
    };
    auto printer = std::make_shared<RecipePrinter>();
    hooks.printRecipe = [printer](QWidget* widget) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        if (printer->busy())
            return;
        const QString title = window->chooser()->currentText();
        const int entry = window->catalogue().findShown(title);
        QString picture = entry > 0 ? recipefile::picturePath(window->catalogue().at(entry).path) : QString();
        if (nativepaths::kindOf(picture) != nativepaths::Kind::File)
            picture.clear();
        recipepage::Snapshot snapshot =
            recipeprint::snapshotOf(title, window->ingredientList(), window->weighingList(),
                                    window->totalLabel()->text(), window->recipeNotes(), picture);
        snapshot.allergenLines = window->allergenLines();
        printer->print(snapshot, window->programFolder(), window->lamp(),
                       [window](const QString& line) { window->appendMessageLine(line); });
    };
}

// Allergens above the notes of every recipe shown, and the counter list of "/ALLERGENE". A damaged
// "Allergene.ini" says so once in the message area, not at every recipe.
void wireAllergens(MainWindowHooks& hooks) {
    auto reportedDamage = std::make_shared<bool>(false);
    hooks.allergenLines = [reportedDamage](QWidget* widget, int index) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        const QString folder = Catalogue::recipeFolder(window->programFolder(), window->workspace());
        allergens::AllergenFile::Status status{};
        const QStringList lines = allergens::recipeLines(window->catalogue(), index, folder, &status);
        const bool damaged = status == allergens::AllergenFile::Status::Damaged;
        if (damaged && !*reportedDamage)
            window->appendMessageLine(
                allergens::AllergenFile::damagedLine(allergens::AllergenFile::pathIn(folder)));
        *reportedDamage = damaged;
        return lines;
    };
    hooks.printHaccpReport = [](QWidget* widget) {
        const QString line = haccpReport(*static_cast<CMehloraDlg*>(widget), widget);
        // In a box: the window showing itself again after the dialog puts the recipe's notes back
        // into the message area.
        if (!line.isEmpty())
            Prompter::current().message(line);
    };
    hooks.printAllergenList = [](QWidget* widget) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        const allergenprint::Result result =
            allergenprint::printList(window->programFolder(), window->workspace(), Clock::current().now());
        for (const QString& line : result.messageLines)
            window->appendMessageLine(line);
    };
}

// "/PLAN" and F6: the day's production plan; saving it asks for a Mehlora login, which names who
// saved it. Its mixer starts at the capacity last used with "/KESSEL".
void wirePlanning(MainWindowHooks& hooks) {
    hooks.openProductionPlan = [](QWidget* widget) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        window->hideSplash();
        Produktionsplan::Hooks plan;
        plan.login = [window](QWidget* parent) {
            return signedInName(window, QStringLiteral("Anmelden: Produktionsplan"), parent);
        };
        // The prices are read once per opening of the window, not on every edited cell.
        auto prices = std::make_shared<std::optional<costing::PriceFile>>();
        plan.costLine = [window, prices](const planning::Result& result, const QDate& day) {
            const QString path = costing::PriceFile::pathIn(
                Catalogue::recipeFolder(window->programFolder(), window->workspace()));
            if (!*prices)
                prices->emplace().load(path);
            if ((*prices)->status() == costing::PriceFile::Status::Damaged)
                return (*prices)->damagedLine(path);
            QList<QPair<QString, double>> kilograms;
            for (const planning::RawMaterial& material : result.rawMaterials)
                kilograms.append({material.name, double(material.grams) / 1000.0});
            const costing::Total total = costing::costOf(window->catalogue(), **prices, day, kilograms);
            QStringList lines{QStringLiteral("Rohstoffkosten des Tages: ") +
                              costing::euroText(total.euros, !total.complete())};
            if (!total.withoutPrice.isEmpty())
                lines.append(costing::withoutPriceLine(total.withoutPrice));
            lines.append(total.problems);
            return lines.join(u'\n');
        };
        const double mixerKg =
            window->prefs() ? mixerbatches::capacityOf(window->prefs()->value(prefs::kMixerCapacity)) : 0.0;
        Produktionsplan::open(window, window->catalogue(), window->programFolder(), window->workspace(),
                              mixerKg, window->windowFont(), std::move(plan));
    };
}

// "/KALKULATION": costs are the owner's business, so the list is printed only after a login.
void wireCosting(MainWindowHooks& hooks) {
    hooks.printCostList = [](QWidget* widget) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        if (!signedInName(window, QStringLiteral("Anmelden: Kalkulation")))
            return;
        const costprint::Result result =
            costprint::printList(window->programFolder(), window->workspace(), Clock::current().now());
        for (const QString& line : result.messageLines)
            window->appendMessageLine(line);
    };
}

} // namespace

MainWindowHooks mainWindowHooks(const EditorOpener& openEditor, const Synchroniser& synchronise) {
    MainWindowHooks hooks;
    hooks.firstStartGuide = [](QWidget*, const QFont& font) {
        return users::runFirstStart(font, paths::programFolder());
    };
    hooks.workspaceNames = [](QWidget* window, const QString& programFolder) {
        const users::WorkspaceList list = users::readWorkspaceList(programFolder);
        for (const QString& line : users::refusedWorkspaceLines(list))
            static_cast<CMehloraDlg*>(window)->appendMessageLine(line);
        QStringList names;
        for (const gruppe& workspace : list.entries)
            names.append(workspace.workspaceName);
        return names;
    };
    hooks.edit = [openEditor, synchronise](QWidget* window, const QString&) {
        return editAfterLogin(*static_cast<CMehloraDlg*>(window), openEditor, synchronise);
    };
    // An installed package brings its own entries; only a portable program writes them.
    hooks.registerFileAssociation = [] {
        if (paths::isPortable())
            fileassociation::registerFileType(paths::executableFile());
    };
    hooks.migrateOldFolders = [](QWidget* widget) {
        auto* window = static_cast<CMehloraDlg*>(widget);
        migration::MigrationSurface surface;
        surface.message = [window](const QString& text, bool replace) {
            window->appendMessageLine(text, replace);
        };
        surface.keepResponsive = [] { QCoreApplication::processEvents(); };
        migration::migrateOldRecipeFolders(window->programFolder(), surface);
    };
    hooks.backup = [synchronise](QWidget* window, const QString& workspace) {
        const QString folder = static_cast<CMehloraDlg*>(window)->programFolder();
        if (synchronise)
            synchronise(window, Catalogue::recipeFolder(folder, workspace),
                        users::backupFolderOf(folder, workspace));
    };
    auto updates = std::make_shared<UpdateStart>();
    hooks.offerUpdate = [updates](const QString& programFolder) {
        return updates->offerUpdate(programFolder);
    };
    hooks.downloadFirmwareList = [updates](const QString& path) {
        return updates->downloadFirmwareList(path);
    };
    wireSensors(hooks);
    wireStick(hooks, synchronise);
    wireShiftTools(hooks);
    wireAllergens(hooks);
    wirePlanning(hooks);
    wireCosting(hooks);
    return hooks;
}

MainWindowHooks mainWindowHooks() {
    // Sharing keeps its installation code in the window's own preference store.
    const RezeptEingabe::ShareOpener share = [](RezeptEingabe& editor, const QString& picture) {
        auto* window = qobject_cast<CMehloraDlg*>(editor.parentWidget());
        return FTPupload::open(editor, picture, window ? window->prefs() : nullptr);
    };
    return mainWindowHooks(RezeptEingabe::opener(share), synchroniseWithBackup);
}

bool copyRecipeFromCommandLine(const QString& path) {
    return RezeptKopie::run(path, paths::programFolder()) == QDialog::Accepted;
}
