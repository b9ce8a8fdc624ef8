#pragma once
#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "sensors/HistoryTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ReadingsChart;
class SButton;
class SEdit;
class SListCtrl;
class SSaveIni;

// "SERVER GERÄTE LOGS": the day table of one sensor device, its limits and its switch, and the
// table's export as a workbook. A change of a limit or the switch names a signed-in Mehlora user in
// the trace of limit changes.
class dia_ServerLogs : public QDialog {
    Q_OBJECT
public:
    // What the viewer gets from other parts of the program.
    struct Hooks {
        // Asks for a Mehlora login: the user's name, nothing when cancelled or refused. Without it
        // no limit can be changed.
        std::function<std::optional<QString>(QWidget* parent)> askLogin;
        // "Bericht": the temperature report; returns the line to show, empty for none. Without it
        // the button is hidden.
        std::function<QString(QWidget* parent)> openReport;
    };

    dia_ServerLogs(std::shared_ptr<SSaveIni> prefs, const QFont& font, Hooks hooks = {},
                   QWidget* parent = nullptr);
    ~dia_ServerLogs() override;

    static void open(QWidget* parent, const QFont& font, std::shared_ptr<SSaveIni> prefs, Hooks hooks);

    QComboBox* devices() const { return m_devices; }
    SEdit* lowerLimit() const { return m_lower; }
    SEdit* upperLimit() const { return m_upper; }
    SListCtrl* table() const { return m_table; }
    QCheckBox* switchedOff() const { return m_switchedOff; }
    ReadingsChart* chart() const { return m_chart; }
    SButton* exportButton() const { return m_export; }
    QPushButton* reportButton() const { return m_report; }
    // False from a selection until its rows are in the table.
    bool tableReady() const { return m_readingFor == m_shownFor; }

    void exportTable();
    void printReport();
    // Edits typed but not yet left are stored before the viewer closes.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectDevice();
    void showRows();
    void storeLimit(QLineEdit* edit, const QString& suffix);
    void storeSwitchedOff();
    // Stores a changed device setting under the signed-in user; false when nothing was stored.
    bool storeChange(const QString& key, const QString& suffix, const QString& value);
    void showStoredSettings();
    void showLimitsInChart();
    QString selectedKey() const;

    std::shared_ptr<SSaveIni> m_prefs;
    QFont m_font;
    Hooks m_hooks;
    // Signed in once per opening, at the first change.
    QString m_user;
    // A login box opened while storing takes the focus from the edit: that is no second leaving.
    bool m_storing = false;
    QComboBox* m_devices;
    SEdit* m_lower;
    SEdit* m_upper;
    SListCtrl* m_table;
    SButton* m_export;
    QCheckBox* m_switchedOff;
    ReadingsChart* m_chart;
    QPushButton* m_report;
    QFutureWatcher<sensors::History> m_reading;
    // Selections read and shown; a new selection replaces the watched reading, so an earlier one
    // never reaches the table.
    int m_readingFor = 0;
    int m_shownFor = 0;
    bool m_columnsSet = false;
};
