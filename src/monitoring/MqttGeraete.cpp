/*
 * Dialog that lets the owner give MQTT devices their Mehlora names in a two-column table, filled
 * from the saved names and the devices heard on the broker, with one empty row always kept at the
 * bottom for a new entry. accept checks each named row, saves all names through saveDeviceNames,
 * and closes only when saving worked; open runs it modally through Prompter.
 */
#include "monitoring/MqttGeraete.h"

#include "controls/ScreenPlacement.h"
#include "monitoring/MqttConfig.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "sensors/SensorKeys.h"
#include "sensors/SensorMessage.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace monitoring;

namespace {
// A missing item reads as empty, and text is trimmed.
QString cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}
} // namespace

MqttGeraete::MqttGeraete(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_table(new QTableWidget(0, 2, this)) {
    setWindowTitle(QStringLiteral("MQTT-Geräte"));
    auto* hint = new QLabel(QStringLiteral("Sensoren am MQTT-Broker und ihr Name in Mehlora.\n"
                                           "Ohne Namen gilt der Name aus dem Topic."),
                            this);
    m_table->setObjectName(QStringLiteral("devices"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Gerät im Topic"), QStringLiteral("Name in Mehlora")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(QStringLiteral("MQTT-Geräte und ihre Namen in Mehlora"));

    // What was named before first, then what the owner heard since without a name.
    const MqttConfig config = readMqttConfig(programFolder, {});
    QStringList devices = config.devices.keys();
    devices.sort();
    // Heard devices follow the sorted named ones in file order; one is also left out when its text
    // is already some device's Mehlora name.
    for (const QString& heard : heardDevices(paths::join(programFolder, sensors::kDataFolder)))
        if (!devices.contains(heard) && config.devices.key(heard).isEmpty())
            devices.append(heard);
    for (const QString& device : devices) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(device));
        m_table->setItem(row, 1, new QTableWidgetItem(config.devices.value(device)));
    }
    keepOneEmptyRow();
    // Each edit checks again, so typing into the empty row adds the next one.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { keepOneEmptyRow(); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MqttGeraete::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MqttGeraete::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    screenplacement::placeInDialogUnits(this, QSize(260, 180));
}

// Returns when the last row is already empty; with no rows (last is -1) it adds row 0. Signals are
// blocked so the new items do not fire itemChanged and call this again.
void MqttGeraete::keepOneEmptyRow() {
    const int last = m_table->rowCount() - 1;
    if (last >= 0 && cell(m_table, last, 0).isEmpty() && cell(m_table, last, 1).isEmpty())
        return;
    const QSignalBlocker quiet(m_table);
    m_table->insertRow(last + 1);
    m_table->setItem(last + 1, 0, new QTableWidgetItem);
    m_table->setItem(last + 1, 1, new QTableWidgetItem);
}

void MqttGeraete::accept() {
    QHash<QString, QString> names;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QString device = cell(m_table, row, 0);
        const QString name = cell(m_table, row, 1);
        // Rows missing a device or a name are dropped, which removes a saved name whose cell was
        // cleared.
        if (device.isEmpty() || name.isEmpty())
            continue;
        // The first bad name stops the whole save and puts the cursor on its cell.
        if (!sensors::isAcceptableDeviceName(name)) {
            Prompter::current().message(
                QStringLiteral("Der Name \"") + name +
                QStringLiteral("\" kann kein Gerätename sein.\r\n"
                               "Erlaubt ist alles außer / \\ = [ ] \" und Steuerzeichen."));
            m_table->setCurrentCell(row, 1);
            return;
        }
        // Two rows for one device: the later row wins.
        names.insert(device, name);
    }
    QString reason;
    // On failure the dialog stays open with the entries kept.
    if (!saveDeviceNames(m_programFolder, names, &reason)) {
        Prompter::current().message(QStringLiteral("Die Gerätenamen konnten nicht gespeichert werden.\r\n") +
                                    reason);
        return;
    }
    QDialog::accept();
}

int MqttGeraete::open(QWidget* parent, const QString& programFolder) {
    MqttGeraete dialog(programFolder, parent);
    // The dialog lives on the stack for this call; Prompter runs its exec under the name
    // "MqttGeraete".
    return Prompter::current().openDialog(QStringLiteral("MqttGeraete"), [&] { return dialog.exec(); });
}
