#pragma once
#include "app/MainWindowHooks.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeRecords.h"
#include "users/Preferences.h"
#include "view/IngredientColumns.h"
#include "view/RecentAmounts.h"

#include <QDialog>
#include <QFont>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QStringListModel;
class QTimer;
class SSaveIni;
class PictureView;
class SStatusPic;
class CSplashScreenEx;

// Periods of the main window's timers in milliseconds; tests shorten or stop them.
struct MainWindowTimerPeriods {
    int splash = 5000;
    int remember = 180000;
    int relisten = 1800000;
    int daily = 18000000;
    int volumes = 2000;
    int sensorTakeover = 30000; // while the sensor service owns the sensors
};

// The main window: recipe chooser and command line, recipe view with scaling, message area.
// Its parts live in separate files: chooser, view, keys and timers.
class CMehloraDlg : public QDialog {
    Q_OBJECT
public:
    enum TimerId {
        kSplashTimer = 106,
        kRememberTimer = 22222,
        kRelistenTimer = 2000,
        kDailyTimer = 22224,
        kVolumeTimer = 22225
    };
    using TimerPeriods = MainWindowTimerPeriods;

    explicit CMehloraDlg(MainWindowHooks hooks = {}, TimerPeriods periods = {}, QWidget* parent = nullptr);
    ~CMehloraDlg() override;

    // Runs the whole initialisation; again after "/UPDATE", a sync, the settings and so on.
    void initialise();

    void appendMessageLine(const QString& text, bool replace = false);
    float scale(float factor);
    void timerFired(int id);
    // Hides the start-up splash, fading out where the window system can.
    void hideSplash();

    // Read-only views for dialogs that print or show the current recipe.
    const QString& workspace() const { return m_workspace; }
    const QString& programFolder() const { return m_programFolder; }
    const QString& serverAddressText() const { return m_serverAddress; }
    const QFont& windowFont() const { return m_font; }
    const std::vector<Rezeptur>& ingredientLines() const { return m_ingredients; }
    const std::vector<RezeptEinwage>& weighingLines() const { return m_weighings; }
    const QString& picturePath() const { return m_picturePath; }
    QString selectedRecipeName() const;
    std::shared_ptr<SSaveIni> prefs() const { return m_prefs; }
    std::shared_ptr<SSaveIni> firmwareList() const { return m_firmware; }
    bool fullScreen() const { return m_fullScreen; }
    // The start-up preferences as this window holds them (the workspace as currently chosen).
    users::Preferences preferences() const;
    const Catalogue& catalogue() const { return m_catalogue; }

    // Controls by their resource numbers, for tests and the dialogs that read them.
    QComboBox* chooser() const { return m_chooser; }
    QComboBox* workspaceChooser() const { return m_workspaceChooser; }
    QLineEdit* amountEdit() const { return m_amount; }
    QLineEdit* pieceEditor() const { return m_pieceEditor; }
    QTableWidget* weighingList() const { return m_weighingList; }
    QTableWidget* ingredientList() const { return m_ingredientList; }
    QLabel* notesArea() const { return m_notes; }
    // The notes area's text as the program holds it (lines end in CR or CR LF).
    const QString& notesAreaText() const { return m_notesAreaText; }
    // The shown recipe's notes with their sums and the mixer batch line: what is printed, without
    // the messages the notes area also shows.
    QString recipeNotes() const;
    // The allergen lines of the shown recipe, above the notes.
    const QStringList& allergenLines() const { return m_allergenLines; }
    QLabel* infoLine() const { return m_info; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* statusLine() const { return m_status; }
    QLabel* notesIcon() const { return m_notesIcon; }
    PictureView* picture() const { return m_picture; }
    SStatusPic* lamp() const { return m_lamp; }
    QTimer* timer(int id) const;
    // Ends with the result of "/EXIT", an accepted update or a close request.
    bool ended() const { return m_ended; }

Q_SIGNALS:
    void recipeShown(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    // Window and layout (CMehloraDlg.cpp)
    void createControls();
    void placeControls();
    void applySizeRule();
    void applyFont(const QFont& font);
    // Column widths and fonts of the lists and figure fields, so that no figure is cut.
    void fitFigures();
    void startOrStopSensorServer();
    void setupDisplayMode();
    void end(int result);
    void activationChanged(bool active);

    // Chooser and commands (MainWindowChooser.cpp)
    void prepareCatalogue();
    void buildCatalogue();
    void fillChooser();
    void fillChooser(const QStringList& sortedNames);
    void chooserTextEdited(const QString& text);
    void chooserLeft();
    bool runCommand(const QString& text);
    // The shift notes (F4, "/NOTIZ"), then the envelope icon updated.
    void openNotes();
    // After a command changed files or settings: initialise again and apply the size rule.
    void reinitialise();
    void workspaceChosen(int index);
    void refillChooserKeepingText(const QStringList& names, const QString& text);
    void showSplash();
    void showStartLogo();
    void showNotesIcon();

    // Recipe view (MainWindowView.cpp)
    void showRecipe(const QString& name);
    // Everything that belonged to the shown recipe goes: lists, notes, picture, amount, total.
    void clearShownRecipe();
    // The information line as it stands while no recipe is shown.
    void showWorkspaceInfo();
    // The catalogue entry of a name as the chooser shows it.
    const RezeptNamen& entryOf(const QString& shownName) const;
    void amountChanged(const QString& text);
    void countRows();
    void startPieceEdit(int row, bool selectAll);
    void piecesChanged(const QString& text);
    void finishPieceEdit();
    void writeAmountFromPieces();
    void notesCalculator();
    void rememberAmounts();
    void restoreRemembered(const QString& name);
    void leaveChooser();
    void drawPicture();
    // A recipe's picture, or the program's logo when it has none.
    QString pictureOf(const RezeptNamen& entry) const;
    void layoutPicture();
    QStringList pieceCells() const;
    QStringList unitCells() const;
    void setAmountText(const QString& text);
    void setNotesArea(const QString& text);
    void showNotesArea();

    // Baker's percentages and mixer batches beside the weights (MainWindowColumns.cpp)
    void loadColumnChoice();
    // "/PROZENT" and "/KESSEL": kept in "Prefs.ini", shown at once.
    void chooseColumns(const ingredientcolumns::Choice& choice);
    // The extra columns and the dough yield row from the last scaling.
    void showExtraColumns();

    // Keys (MainWindowKeys.cpp)
    bool handleKey(QObject* watched, QKeyEvent* key);
    void enterAction();
    bool moveEditor(int delta);

    // Timers (MainWindowTimers.cpp)
    void createTimers();

    MainWindowHooks m_hooks;
    TimerPeriods m_periods;

    // Controls
    QComboBox* m_chooser = nullptr; // 1001
    QStringListModel* m_chooserNames = nullptr;
    PictureView* m_picture = nullptr;         // 1004
    QComboBox* m_workspaceChooser = nullptr;  // 1033
    QLabel* m_notes = nullptr;                // 1005
    QTableWidget* m_weighingList = nullptr;   // 1002
    QTableWidget* m_ingredientList = nullptr; // 1000
    QLabel* m_status = nullptr;               // 1058
    QLabel* m_amountLabel = nullptr;          // 1006
    QLabel* m_total = nullptr;                // 1008
    QLineEdit* m_amount = nullptr;            // 1003
    QLineEdit* m_pieceEditor = nullptr;       // 1012
    QLabel* m_info = nullptr;                 // 1007
    QLabel* m_notesIcon = nullptr;            // 1057
    SStatusPic* m_lamp = nullptr;             // 1031
    CSplashScreenEx* m_splash = nullptr;
    struct SplashArt {
        QImage picture;
        QRegion shape;
    };
    QFuture<void> m_icons;
    QFutureWatcher<void> m_iconsWatcher;
    QFuture<SplashArt> m_splashArt;
    QFutureWatcher<SplashArt> m_splashWatcher;
    bool m_splashWanted = false; // until the splash period ends or typing starts
    struct PreparedCatalogue {
        QString folder;
        Catalogue catalogue;
        QStringList sortedNames;
    };
    QFuture<PreparedCatalogue> m_preparedCatalogue;
    QHash<QWidget*, QRect> m_layout; // dialog-unit rectangles
    QSize m_designSize;              // the window's size in pixels at the dialog font

    QTimer* m_splashTimer = nullptr;
    QTimer* m_rememberTimer = nullptr;
    QTimer* m_relistenTimer = nullptr;
    QTimer* m_takeoverTimer = nullptr;
    QTimer* m_dailyTimer = nullptr;
    QTimer* m_volumeTimer = nullptr;

    // Start-up state
    QString m_programFolder;
    QString m_versionText;
    QString m_workspace;
    // Chosen in combo 1033: current until the program ends, unless the stored choice changes.
    QString m_chosenWorkspace;
    QString m_storedWorkspace;
    int m_fontOffset = 0;
    bool m_fullScreen = false;
    bool m_autoStart = false;
    bool m_serverStart = false;
    int m_serverPort = 80;
    QString m_serverAddress;
    std::shared_ptr<SSaveIni> m_prefs;
    std::shared_ptr<SSaveIni> m_firmware;
    QFont m_font;
    bool m_controlsReady = false;
    bool m_ended = false;
    bool m_filling = false; // programmatic changes of the chooser
    bool m_leavePending = false;

    // Recipe view state
    Catalogue m_catalogue;
    QStringList m_sortedNames; // the catalogue's names in chooser order
    std::vector<Rezeptur> m_ingredients;
    std::vector<RezeptEinwage> m_weighings;
    float m_generalTolerance = 0.0f;
    QString m_notesText;
    QString m_notesAreaText;
    QStringList m_allergenLines;
    QString m_baseRecipe;
    float m_baseTotal = 0.0f;
    QString m_picturePath;
    int m_editRow = -1;
    bool m_editing = false;
    bool m_ignoreEditorChange = false;
    RecentAmounts m_recent;
    ingredientcolumns::Choice m_columnChoice;
    scaling::Scaled m_scaled; // the weights the list shows
    QString m_batchLine;      // below the notes while the dough needs several mixer batches
};
