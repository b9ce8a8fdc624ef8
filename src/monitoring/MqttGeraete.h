#pragma once
#include <QDialog>

class QTableWidget;

// "MQTT-Geräte": the devices heard on the broker or named before, each with the name it has in
// Mehlora ("Kühlraum 1"). Kept in "Verbindungen.ini"; the owner of the sensors uses the names from
// the next message on.
class MqttGeraete : public QDialog {
    Q_OBJECT
public:
    MqttGeraete(const QString& programFolder, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    void accept() override;
    // Opens the dialog modally, through the prompter so that tests can drive it.
    static int open(QWidget* parent, const QString& programFolder);

private:
    void keepOneEmptyRow();

    QString m_programFolder;
    QTableWidget* m_table;
};
