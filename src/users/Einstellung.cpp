/*
 * Lets the user edit the program settings, the workspace list with each workspace's backup folder,
 * and the user list. `m_fields` holds the values between steps: `takeOver` copies the controls
 * into it and `refresh` copies it back. Every action that rebuilds the controls takes them over
 * first. Workspace and user lists are read when the dialog opens and kept in memory. OK writes the
 * settings and workspace files, though adding or removing a user goes to its file at once.
 * Autostart and the MQTT and test-mail buttons act immediately, independent of OK.
 */
#include "users/Einstellung.h"

#include "controls/ScreenPlacement.h"
#include "monitoring/MailQueue.h"
#include "monitoring/MqttGeraete.h"
#include "platform/AtomicFile.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/PrefsKeys.h"
#include "users/Preferences.h"
#include "users/StickMarker.h"
#include "users/addpass.h"
#include "users/neuegruppeanlegen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The entry equal to the text, else the first that begins with it ignoring case; none for no text.
int matchingEntry(const QComboBox* box, const QString& text) {
    if (text.isEmpty())
        return -1;
    const int exact = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The prefix fallback is case-insensitive, so a stored "back" still selects "Backstube" when
    // no entry matches exactly.
    return exact >= 0 ? exact : box->findText(text, Qt::MatchStartsWith);
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With auto-default off on every button, only OK, made the default below, answers the Enter
    // key.
    b->setAutoDefault(false);
    return b;
}

template <typename T> T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}
} // namespace

Einstellung::Einstellung(const SettingsFields& fields, QWidget* parent)
    : QDialog(parent), m_fields(fields),
      m_workspaceBox(named(new QComboBox(this), QStringLiteral("workspaces"))),
      m_userBox(named(new QComboBox(this), QStringLiteral("users"))),
      m_backupEdit(named(new QLineEdit(this), QStringLiteral("backupFolder"))),
      m_fontSizeEdit(named(new QLineEdit(this), QStringLiteral("fontSize"))),
      m_versionsEdit(named(new QLineEdit(this), QStringLiteral("versionsPerRecipe"))),
      m_largeStartBox(
          named(new QCheckBox(QStringLiteral("Groß Starten"), this), QStringLiteral("largeStart"))),
      m_autoStartBox(named(new QCheckBox(QStringLiteral("Autostart"), this), QStringLiteral("autoStart"))),
      m_temperatureLogBox(named(new QCheckBox(QStringLiteral("Temperatur Protokoll"), this),
                                QStringLiteral("temperatureLog"))),
      m_portEdit(named(new QLineEdit(this), QStringLiteral("serverPort"))),
      m_portLabel(named(new QLabel(QStringLiteral("Port auf dem Server läuft"), this),
                        QStringLiteral("serverPortLabel"))) {
    setWindowTitle(QStringLiteral("Einstellungen"));
    // Only digits are accepted; an empty field is still allowed.
    for (QLineEdit* number : {m_portEdit, m_versionsEdit})
        number->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), number));
    // Hidden port controls keep their room, so ticking "Temperatur Protokoll" does not resize.
    for (QWidget* portControl : std::initializer_list<QWidget*>{m_portEdit, m_portLabel}) {
        QSizePolicy policy = portControl->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        portControl->setSizePolicy(policy);
    }

    QPushButton* addWorkspaceButton = button(QStringLiteral("+"), QStringLiteral("addWorkspace"), this);
    QPushButton* removeWorkspaceButton = button(QStringLiteral("-"), QStringLiteral("removeWorkspace"), this);
    QPushButton* addUserButton = button(QStringLiteral("+"), QStringLiteral("addUser"), this);
    QPushButton* removeUserButton = button(QStringLiteral("-"), QStringLiteral("removeUser"), this);
    QPushButton* chooseButton = button(QStringLiteral("Auswahl"), QStringLiteral("chooseBackupFolder"), this);
    QPushButton* startButton = button(QStringLiteral(">>>Starten<<<"), QStringLiteral("startSync"), this);
    QPushButton* stickButton =
        button(QStringLiteral("USB Stick erstellen"), QStringLiteral("makeStick"), this);
    m_testMailButton = button(QStringLiteral("Test-Mail"), QStringLiteral("testMail"), this);
    m_testMailButton->setToolTip(
        QStringLiteral("Schickt eine Alarm-Mail zur Probe an die Empfänger in \"Verbindungen.ini\""));
    // Sensors on an MQTT broker and their names in Mehlora.
    QPushButton* mqttButton = button(QStringLiteral("&MQTT-Geräte …"), QStringLiteral("mqttDevices"), this);
    QPushButton* okButton = button(QStringLiteral("OK"), QStringLiteral("ok"), this);
    QPushButton* cancelButton = button(QStringLiteral("Abbrechen"), QStringLiteral("cancel"), this);
    okButton->setDefault(true);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Arbeitsbereich"), this), row, 0);
    grid->addWidget(m_workspaceBox, row, 1);
    grid->addWidget(addWorkspaceButton, row, 2);
    grid->addWidget(removeWorkspaceButton, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Passwort"), this), row, 0);
    grid->addWidget(m_userBox, row, 1);
    grid->addWidget(addUserButton, row, 2);
    grid->addWidget(removeUserButton, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Backup Pfad"), this), row, 0);
    grid->addWidget(m_backupEdit, row, 1);
    grid->addWidget(chooseButton, row++, 2, 1, 2);
    grid->addWidget(m_largeStartBox, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Schriftgröße"), this), row, 0);
    grid->addWidget(m_fontSizeEdit, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Versionen je Rezept"), this), row, 0);
    grid->addWidget(m_versionsEdit, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("BackUp Syncronisieren"), this), row, 0);
    grid->addWidget(startButton, row++, 1);
    grid->addWidget(stickButton, row++, 1);
    grid->addWidget(m_autoStartBox, row++, 1);
    grid->addWidget(m_temperatureLogBox, row, 1);
    grid->addWidget(m_testMailButton, row++, 2, 1, 2);
    grid->addWidget(m_portLabel, row, 0);
    grid->addWidget(m_portEdit, row, 1);
    grid->addWidget(mqttButton, row++, 2, 1, 2);
    grid->addWidget(okButton, row, 2);
    grid->addWidget(cancelButton, row, 3);

    // The workspace box is the only list whose selection change runs code; the user box is only
    // read by `takeOver`.
    connect(m_workspaceBox, &QComboBox::currentIndexChanged, this, &Einstellung::selectWorkspace);
    connect(addWorkspaceButton, &QPushButton::clicked, this, &Einstellung::createWorkspace);
    connect(removeWorkspaceButton, &QPushButton::clicked, this, &Einstellung::removeWorkspace);
    connect(addUserButton, &QPushButton::clicked, this, &Einstellung::addUserClicked);
    connect(removeUserButton, &QPushButton::clicked, this, &Einstellung::removeUserClicked);
    connect(chooseButton, &QPushButton::clicked, this, &Einstellung::chooseBackupFolder);
    connect(startButton, &QPushButton::clicked, this, &Einstellung::startSyncClicked);
    // Enabled or disabled once, from the fields passed in; nothing in the dialog changes it later.
    startButton->setEnabled(m_fields.synchroniseOffered);
    connect(stickButton, &QPushButton::clicked, this, &Einstellung::markStickClicked);
    connect(m_autoStartBox, &QCheckBox::clicked, this, &Einstellung::autoStartClicked);
    connect(m_temperatureLogBox, &QCheckBox::clicked, this, &Einstellung::temperatureLogClicked);
    connect(m_testMailButton, &QPushButton::clicked, this, &Einstellung::testMailClicked);
    connect(mqttButton, &QPushButton::clicked, this,
            [this] { MqttGeraete::open(this, m_fields.programFolder); });
    // Goes to the `accept` override, which checks and saves before it closes the dialog.
    connect(okButton, &QPushButton::clicked, this, &Einstellung::accept);
    connect(cancelButton, &QPushButton::clicked, this, &Einstellung::reject);

    {
        // Adding the first item to an empty combo box selects it and emits `currentIndexChanged`;
        // blocking it keeps `selectWorkspace` from running before the list and fields are ready.
        const QSignalBlocker blocker(m_workspaceBox);
        m_workspaces = users::readWorkspaceList(m_fields.programFolder);
        for (const gruppe& entry : m_workspaces.entries)
            m_workspaceBox->addItem(entry.workspaceName);
        // The selection is cleared here and made again by `refresh`, from the stored workspace
        // name.
        m_workspaceBox->setCurrentIndex(-1);
    }
    // Looks up the stored workspace by exact name to show its backup folder and remember it as the
    // shown entry; if no entry matches, `m_shownWorkspace` keeps its initial value.
    for (std::size_t i = 0; i < m_workspaces.entries.size(); ++i) {
        if (m_workspaces.entries[i].workspaceName == m_fields.workspace) {
            m_fields.backupFolder = m_workspaces.entries[i].backupFolder;
            m_shownWorkspace = static_cast<int>(i);
        }
    }
    m_users = users::readUserList(m_fields.programFolder);
    for (const pwliste& user : m_users.users)
        m_userBox->addItem(user.userName);
    // No user is selected, so "-" never removes one by a single click.
    m_fields.user.clear();
    refresh();
    showPortControls();
    screenplacement::keepOnScreen(this, 1.0 / 3);
}

// Signals are blocked so that setting the index here does not call `selectWorkspace`, which would
// take the controls over and refresh again.
void Einstellung::refresh() {
    const QSignalBlocker workspaces(m_workspaceBox);
    m_workspaceBox->setCurrentIndex(matchingEntry(m_workspaceBox, m_fields.workspace));
    m_backupEdit->setText(m_fields.backupFolder);
    m_userBox->setCurrentIndex(matchingEntry(m_userBox, m_fields.user));
    m_fontSizeEdit->setText(m_fields.fontSize);
    m_versionsEdit->setText(m_fields.versionsPerRecipe);
    m_largeStartBox->setChecked(m_fields.largeStart);
    m_autoStartBox->setChecked(m_fields.autoStart);
    m_temperatureLogBox->setChecked(m_fields.temperatureLog);
    m_portEdit->setText(m_fields.port);
}

void Einstellung::takeOver() {
    // With no selection the field becomes empty.
    m_fields.workspace = m_workspaceBox->currentIndex() < 0 ? QString() : m_workspaceBox->currentText();
    m_fields.backupFolder = m_backupEdit->text();
    m_fields.user = m_userBox->currentIndex() < 0 ? QString() : m_userBox->currentText();
    m_fields.fontSize = m_fontSizeEdit->text();
    m_fields.versionsPerRecipe = m_versionsEdit->text();
    m_fields.largeStart = m_largeStartBox->isChecked();
    m_fields.autoStart = m_autoStartBox->isChecked();
    m_fields.temperatureLog = m_temperatureLogBox->isChecked();
    m_fields.port = m_portEdit->text();
}

// Every action that refreshes takes the controls over first, so nothing typed is lost.

void Einstellung::keepTypedBackupFolder() {
    // Writes the backup edit into the workspace it was shown for, so each workspace keeps its own
    // folder when the user switches between them. The range check covers -1 and a removed entry.
    if (m_shownWorkspace >= 0 && m_shownWorkspace < static_cast<int>(m_workspaces.entries.size()))
        m_workspaces.entries[static_cast<std::size_t>(m_shownWorkspace)].backupFolder = m_backupEdit->text();
}

void Einstellung::selectWorkspace(int index) {
    if (index < 0 || index >= static_cast<int>(m_workspaces.entries.size()))
        return;
    // The typed folder must go to the old workspace before the fields switch to the new one's
    // folder. Example: typing "E:\\A" while workspace 0 is shown, then picking 1, stores "E:\\A"
    // in entry 0 and shows entry 1's folder.
    keepTypedBackupFolder();
    takeOver();
    m_fields.backupFolder = m_workspaces.entries[static_cast<std::size_t>(index)].backupFolder;
    m_fields.workspace = m_workspaces.entries[static_cast<std::size_t>(index)].workspaceName;
    m_shownWorkspace = index;
    refresh();
}

void Einstellung::createWorkspace() {
    // Taken over before the sub-dialog so that the `refresh` after a new workspace brings back
    // what was typed.
    takeOver();
    neuegruppeanlegen dialog(this);
    if (Prompter::current().openDialog(QStringLiteral("neuegruppeanlegen"), [&] { return dialog.exec(); }) !=
        QDialog::Accepted)
        return;
    const QString name = dialog.workspaceName();
    // The new workspace is created with the backup folder shown at present; a refusal leaves list
    // and box unchanged.
    if (!users::addWorkspace(m_workspaces.entries, name, m_fields.backupFolder, m_fields.programFolder))
        return;
    // Stores the typed folder in the workspace that was shown, before the new one becomes the
    // shown entry.
    keepTypedBackupFolder();
    {
        const QSignalBlocker blocker(m_workspaceBox);
        m_workspaceBox->addItem(name);
    }
    m_fields.workspace = name;
    // The new workspace is taken as the last entry of the list.
    m_shownWorkspace = static_cast<int>(m_workspaces.entries.size()) - 1;
    refresh();
}

void Einstellung::removeWorkspace() {
    const int index = m_workspaceBox->currentIndex();
    if (index < 0)
        return;
    keepTypedBackupFolder();
    // The removal stays in memory; the workspace file changes only when OK saves it.
    m_workspaces.entries.erase(m_workspaces.entries.begin() + index);
    const QSignalBlocker blocker(m_workspaceBox);
    m_workspaceBox->removeItem(index);
    m_workspaceBox->setCurrentIndex(-1);
    m_fields.workspace.clear();
    // Keeps `m_shownWorkspace` on the same entry after the erase. Example: shown 3, removed 1, now
    // 2; removing the shown entry leaves none shown.
    if (m_shownWorkspace == index)
        m_shownWorkspace = -1;
    else if (m_shownWorkspace > index)
        --m_shownWorkspace;
}

void Einstellung::addUserClicked() {
    takeOver();
    addpass dialog(this);
    // The new user is added to the box and selected only when the dialog was confirmed and
    // `addUser` succeeded; `refresh` runs either way, restoring what was typed.
    if (Prompter::current().openDialog(QStringLiteral("addpass"), [&] { return dialog.exec(); }) ==
            QDialog::Accepted &&
        users::addUser(m_users, dialog.userName(), dialog.passwordText(), m_fields.programFolder)) {
        m_userBox->addItem(dialog.userName());
        m_fields.user = dialog.userName();
    }
    refresh();
}

void Einstellung::removeUserClicked() {
    const int index = m_userBox->currentIndex();
    if (index < 0)
        return;
    takeOver();
    // The logged-in user is passed along, and the box item is removed only when `removeUser`
    // reports success.
    if (users::removeUser(m_users, index, m_fields.programFolder, m_fields.loggedInUser))
        m_userBox->removeItem(index);
    // No other user may inherit the selection by a common beginning of the name.
    m_fields.user.clear();
    refresh();
}

void Einstellung::chooseBackupFolder() {
    takeOver();
    const int index = m_workspaceBox->currentIndex();
    // A folder belongs to a workspace, so without a selection nothing is chosen.
    if (index < 0) {
        Prompter::current().message(users::kSelectWorkspaceMessage);
        return;
    }
    const QString folder = Prompter::current().chooseFolder(users::kChooseFolderTitle, m_fields.backupFolder);
    // An empty answer means the choice was cancelled, and the old folder is kept.
    if (!folder.isEmpty())
        m_fields.backupFolder = folder;
    refresh();
    // The chosen or typed folder is stored in the selected workspace's entry right away.
    m_workspaces.entries[static_cast<std::size_t>(index)].backupFolder = m_fields.backupFolder;
}

void Einstellung::markStickClicked() {
    // Works on any folder the user picks, independent of workspaces and fields.
    const QString folder = Prompter::current().chooseFolder(users::kChooseFolderTitle, QString());
    if (!folder.isEmpty())
        users::markStick(folder);
}

// Connected to `clicked`, which only a user's click emits; `setChecked` in `refresh` therefore
// never switches autostart on or off.
void Einstellung::autoStartClicked(bool on) {
    if (on)
        autostart::enable(m_fields.programFolder, paths::executableFile());
    else
        autostart::disable();
}

void Einstellung::temperatureLogClicked() {
    // The box state reaches `m_fields` first, since `showPortControls` reads the fields, not the
    // box.
    takeOver();
    showPortControls();
}

void Einstellung::showPortControls() {
    m_portEdit->setVisible(m_fields.temperatureLog);
    m_portLabel->setVisible(m_fields.temperatureLog);
}

void Einstellung::startSyncClicked() {
    // With no workspace selected, the message is left to `accept`.
    if (m_backupEdit->text().isEmpty() && m_workspaceBox->currentIndex() >= 0) {
        Prompter::current().message(users::kNoBackupFolderMessage);
        return;
    }
    // Set before `accept` because that call may close the dialog, and the caller reads the flag
    // afterwards.
    m_synchronise = true;
    accept();
    // `accept` returns without closing when a check or a save fails; the flag is cleared then so
    // that a later plain OK does not synchronise.
    if (result() != QDialog::Accepted)
        m_synchronise = false;
}

void Einstellung::accept() {
    // The typed backup folder goes into its workspace entry before the workspace file is written.
    keepTypedBackupFolder();
    takeOver();
    const int index = m_workspaceBox->currentIndex();
    // Nothing is saved without a selected workspace and at least one user.
    if (index < 0) {
        Prompter::current().message(users::kNoWorkspaceSelectedMessage);
        return;
    }
    if (m_users.users.empty()) {
        Prompter::current().message(users::kNoUserMessage);
        return;
    }
    const gruppe& selected = m_workspaces.entries[static_cast<std::size_t>(index)];
    m_fields.workspace = selected.workspaceName;
    // Cleared first so that `lastFailureText` describes only the writes below.
    atomicfile::clearLastError();
    bool saved = users::saveSettings(
        prefs::kFileName, {selected.workspaceName, m_fields.fontSize, m_fields.largeStart, m_fields.autoStart,
                           m_fields.temperatureLog, m_fields.port, m_fields.versionsPerRecipe});
    // The write comes before `&& saved`, so the workspace file is written even when the settings
    // file failed.
    saved = users::writeWorkspaceFile(m_fields.programFolder, m_workspaces) && saved;
    // The copy goes with hashes only; the file here then gets the same ones.
    if (!m_fields.backupFolder.isEmpty() && users::holdsLegacyKeys(m_users))
        saved = users::writePasswordFile(paths::join(m_fields.programFolder, users::kPasswordFileName),
                                         m_users) &&
                saved;
    // The dialog stays open with what was typed, so nothing is lost and it can be tried again.
    if (!saved) {
        // The dialog stays open here; `QDialog::accept` is not reached.
        Prompter::current().message(
            QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\r\n") +
            atomicfile::lastFailureText());
        return;
    }
    // A stick that is not plugged in is no failure; a full one is worth a word.
    if (!m_fields.backupFolder.isEmpty() && QFileInfo(m_fields.backupFolder).isDir() &&
        !users::writePasswordFile(paths::join(m_fields.backupFolder, users::kPasswordFileName), m_users))
        Prompter::current().message(
            QStringLiteral("Die Passwortdatei konnte nicht in den Backup Ordner geschrieben werden.\r\n") +
            atomicfile::lastFailureText());
    // Reached after every successful local save, even when the copy to the backup folder failed.
    QDialog::accept();
}

namespace users {

SettingsOutcome openSettings(QWidget* parent, const SettingsFields& fields) {
    // Runs the dialog modally through the Prompter, so `exec` returns only once the dialog is
    // closed.
    Einstellung dialog(fields, parent);
    SettingsOutcome outcome;
    outcome.confirmed = Prompter::current().openDialog(QStringLiteral("Einstellung"),
                                                       [&] { return dialog.exec(); }) == QDialog::Accepted;
    // The sync request counts only when the dialog was confirmed.
    outcome.synchronise = outcome.confirmed && dialog.synchroniseRequested();
    // Reported even when cancelled; `runEditCommand` uses it only for a confirmed dialog.
    outcome.workspace = dialog.fields().workspace;
    return outcome;
}

} // namespace users

void Einstellung::testMailClicked() {
    // Disabled until the answer arrives, so only one test mail is under way at a time.
    m_testMailButton->setEnabled(false);
    const QString folder = m_fields.programFolder;
    // The folder and time are taken on the GUI thread and copied into the worker, which then reads
    // no dialog member.
    const QDateTime now = Clock::current().now();
    // Parented to the dialog, and released with `deleteLater` once its result has been read.
    auto* watcher = new QFutureWatcher<monitoring::TestMailResult>(this);
    connect(watcher, &QFutureWatcher<monitoring::TestMailResult>::finished, this, [this, watcher] {
        m_testMailButton->setEnabled(true);
        const monitoring::TestMailResult result = watcher->result();
        watcher->deleteLater();
        Prompter::current().message(result.text);
    });
    // The mail server may take seconds to answer: the dialog stays responsive meanwhile.
    watcher->setFuture(QtConcurrent::run([folder, now] { return monitoring::sendTestMail(folder, now); }));
}
