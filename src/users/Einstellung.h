#pragma once
#include "users/EditCommand.h"
#include "users/PasswordFile.h"
#include "users/Workspaces.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the settings dialog starts with and exchanges with its controls.
struct SettingsFields {
    QString programFolder;
    QString workspace; // the selected workspace's name
    QString backupFolder;
    QString user;
    QString fontSize;
    bool largeStart = false;
    bool autoStart = false;
    bool temperatureLog = false;
    QString port;
    QString loggedInUser;           // asked about before removing; never selected
    bool synchroniseOffered = true; // ">>>Starten<<<" can hand a synchronisation to the caller
    QString versionsPerRecipe;      // how many earlier states of a recipe are kept; empty keeps the file's
};

// The settings: workspaces with their backup folders, users, font size, display and start options,
// the sensor server, and marking a stick.
class Einstellung : public QDialog {
    Q_OBJECT
public:
    explicit Einstellung(const SettingsFields& fields, QWidget* parent = nullptr);

    const SettingsFields& fields() const { return m_fields; }
    const std::vector<gruppe>& workspaces() const { return m_workspaces.entries; }
    const std::vector<pwliste>& users() const { return m_users.users; }
    // True when the dialog was confirmed with ">>>Starten<<<": synchronise after saving.
    bool synchroniseRequested() const { return m_synchronise; }

    void accept() override;

private:
    // Fields into the controls, and back.
    void refresh();
    void takeOver();

    void selectWorkspace(int index);
    void createWorkspace();
    void removeWorkspace();
    void addUserClicked();
    void removeUserClicked();
    void chooseBackupFolder();
    void markStickClicked();
    void autoStartClicked(bool on);
    void temperatureLogClicked();
    void showPortControls();
    void startSyncClicked();
    // Sends one alarm test mail on a worker and says whether it went out.
    void testMailClicked();
    // The backup folder edit belongs to the workspace shown: a typed path goes to it.
    void keepTypedBackupFolder();

    SettingsFields m_fields;
    users::WorkspaceList m_workspaces;
    users::UserList m_users;
    int m_shownWorkspace = -1; // whose backup folder the edit shows
    bool m_synchronise = false;

    QComboBox* m_workspaceBox;
    QComboBox* m_userBox;
    QLineEdit* m_backupEdit;
    QLineEdit* m_fontSizeEdit;
    QLineEdit* m_versionsEdit;
    QCheckBox* m_largeStartBox;
    QCheckBox* m_autoStartBox;
    QCheckBox* m_temperatureLogBox;
    QLineEdit* m_portEdit;
    QLabel* m_portLabel;
    QPushButton* m_testMailButton;
};

namespace users {
inline const QString kNoWorkspaceSelectedMessage = QStringLiteral("aktuellen Arbeitsbereich auswählen");
inline const QString kNoUserMessage =
    QStringLiteral("Bitte lege für mindestens eine Person\rein Passwort fest");
inline const QString kSelectWorkspaceMessage = QStringLiteral("Arbeitsbereich auswählen");
inline const QString kChooseFolderTitle = QStringLiteral("Verzeichniss auswählen");
inline const QString kNoBackupFolderMessage =
    QStringLiteral("Für diesen Arbeitsbereich ist kein Backup Pfad eingetragen");

// Shows the settings dialog. Confirmed: the main window initialises again; with `synchronise` it
// first synchronises `workspace` with its backup folder, as "/BACKUP" does.
SettingsOutcome openSettings(QWidget* parent, const SettingsFields& fields);
} // namespace users
