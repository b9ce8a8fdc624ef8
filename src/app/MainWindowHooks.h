#pragma once
#include <QFont>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class SSaveIni;

// What the main window asks of the other subsystems. The composition root fills these in;
// an empty hook means the feature is not part of this build and does nothing.
struct MainWindowHooks {
    // Start-up
    std::function<void()> registerFileAssociation;
    // True when a newer version was accepted; the window then ends.
    std::function<bool(const QString& programFolder)> offerUpdate;
    // The first-start guide, shown while "Prefs.ini" cannot be loaded and "config.ini" is missing;
    // true when it was confirmed.
    std::function<bool(QWidget* window, const QFont& font)> firstStartGuide;
    // Workspace names of "gruppe.ini", in file order; names that cannot be a folder are left out
    // with a line in the window's message area.
    std::function<QStringList(QWidget* window, const QString& programFolder)> workspaceNames;
    // Downloads "UpdateController.ini" to the path; true when it arrived.
    std::function<bool(const QString& path)> downloadFirmwareList;

    // Sensor server
    // Starts listening; returns the local address text for the information line.
    std::function<QString(QWidget* window, int port, std::shared_ptr<SSaveIni> prefs)> startSensorServer;
    std::function<void()> stopSensorServer;
    std::function<bool()> sensorServerListening;
    std::function<void()> keepSensorServerListening; // timer 2000
    std::function<void()> dailySensorCheck;          // timer 22224
    // When another process (the sensor service) owns the sensors: the text for the information
    // line; empty when this window may run the server.
    std::function<QString(int port)> sensorServiceNote;

    // USB stick: every poll of the volumes; a new one starts the stick check.
    std::function<void(QWidget* window)> pollVolumes;

    // Notes
    std::function<bool()> notesExist;
    std::function<void(QWidget* window, const QFont& font)> openNotes;

    // Dialogs opened by keys and commands
    std::function<void(QWidget* window, const QFont& font)> openWaterCalculator;
    std::function<void(QWidget* window, const QFont& font, std::shared_ptr<SSaveIni> prefs)> openLogViewer;
    // "/EDIT": login and what follows; true when the window must initialise again.
    std::function<bool(QWidget* window, const QString& workspace)> edit;
    // "/BACKUP": synchronise the workspace with its backup folder.
    std::function<void(QWidget* window, const QString& workspace)> backup;
    std::function<void(QWidget* window)> migrateOldFolders; // "/ALTZUNEU"
    std::function<void(QWidget* window)> printRecipe;       // Ctrl+E

    // Allergens: the lines shown above the notes for a catalogue entry, and "/ALLERGENE".
    std::function<QStringList(QWidget* window, int catalogueIndex)> allergenLines;
    std::function<void(QWidget* window)> printAllergenList;
    // "/HACCP": the temperature report of the sensor devices.
    std::function<void(QWidget* window)> printHaccpReport;
    // "/PLAN" and F6: the production plan of the window's workspace.
    std::function<void(QWidget* window)> openProductionPlan;
    // "/KALKULATION": the login, then the cost list of the workspace.
    std::function<void(QWidget* window)> printCostList;
};
