#pragma once
#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QStringList>
#include <memory>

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
// table's export as a workbook.
class dia_ServerLogs : public QDialog {
    Q_OBJECT
public:
    dia_ServerLogs(std::shared_ptr<SSaveIni> prefs, const QFont& font, QWidget* parent = nullptr);
    ~dia_ServerLogs() override;

    static void open(QWidget* parent, const QFont& font, std::shared_ptr<SSaveIni> prefs);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectDevice();
    void showRows();
    void storeLimit(QLineEdit* edit, const QString& suffix);
    void storeSwitchedOff();
    void showLimitsInChart();
    QString selectedKey() const;

    std::shared_ptr<SSaveIni> m_prefs;
    QFont m_font;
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
