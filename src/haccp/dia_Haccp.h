#pragma once
#include <QDate>
#include <QDialog>
#include <QStringList>
#include <memory>

class QDateEdit;
class QListWidget;
class QPushButton;
class SSaveIni;

// "HACCP-BERICHT": the period and the devices of the temperature report; the last full calendar
// month and every device unless changed.
class dia_Haccp : public QDialog {
    Q_OBJECT
public:
    dia_Haccp(const QStringList& devices, const QDate& today, const QFont& font, QWidget* parent = nullptr);

    QDate from() const;
    QDate to() const;
    // The ticked devices, history file names with ".dat".
    QStringList devices() const;

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QListWidget* deviceList() const { return m_devices; }
    QPushButton* printButton() const { return m_print; }

    // Asks for period and devices and prints the report; returns the line for a message area,
    // empty when it went to the printer or nothing was printed.
    static QString openReport(QWidget* parent, const QFont& font, const QString& programFolder,
                              const QString& workspace, const SSaveIni& prefs);

private:
    void updatePrintButton();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QListWidget* m_devices;
    QPushButton* m_print;
};
