/*
 * Holds the dialog that picks the report's period and devices, and the static openReport that
 * shows it and then prints. The constructor preselects the last full month and ticks every device,
 * showing the device name and keeping the history file name in the item; from, to and devices read
 * the widgets back. updatePrintButton runs on each date or tick change, so Drucken is enabled only
 * when there is something to print. openReport checks the same again after the dialog closes, then
 * drives printReport behind a progress dialog.
 */
#include "haccp/dia_Haccp.h"

#include "controls/ScreenPlacement.h"
#include "haccp/HaccpPages.h"
#include "haccp/HaccpPrint.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "sensors/HistoryTable.h"
#include "sensors/SensorKeys.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

dia_Haccp::dia_Haccp(const QStringList& devices, const QDate& today, const QFont& font, QWidget* parent)
    : QDialog(parent), m_from(new QDateEdit(this)), m_to(new QDateEdit(this)),
      m_devices(new QListWidget(this)), m_print(new QPushButton(QStringLiteral("Drucken"), this)) {
    setWindowTitle(QStringLiteral("HACCP-BERICHT"));
    setFont(font);
    const auto [from, to] = haccp::defaultPeriod(today);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
    }
    m_from->setDate(from);
    m_to->setDate(to);
    for (const QString& device : devices) {
        auto* item = new QListWidgetItem(haccp::deviceName(device), m_devices);
        // The file name is kept under Qt::UserRole, which devices() reads back; the shown label is
        // not the file name.
        item->setData(Qt::UserRole, device);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    auto* period = new QFormLayout;
    period->addRow(QStringLiteral("Von:"), m_from);
    period->addRow(QStringLiteral("Bis:"), m_to);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_print, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zeitraum"), this));
    layout->addLayout(period);
    layout->addWidget(new QLabel(QStringLiteral("Geräte"), this));
    layout->addWidget(m_devices, 1);
    layout->addWidget(buttons);

    connect(m_from, &QDateEdit::dateChanged, this, &dia_Haccp::updatePrintButton);
    connect(m_to, &QDateEdit::dateChanged, this, &dia_Haccp::updatePrintButton);
    connect(m_devices, &QListWidget::itemChanged, this, &dia_Haccp::updatePrintButton);
    updatePrintButton();

    const QSize screen = screenplacement::available(this);
    // Room for about 60 characters by 24 lines of the dialog's font, but never more than the
    // available screen.
    resize(qMin(screen.width(), fontMetrics().averageCharWidth() * 60),
           qMin(screen.height(), fontMetrics().height() * 24));
}

QDate dia_Haccp::from() const { return m_from->date(); }
QDate dia_Haccp::to() const { return m_to->date(); }

QStringList dia_Haccp::devices() const {
    QStringList chosen;
    for (int i = 0; i < m_devices->count(); ++i)
        if (m_devices->item(i)->checkState() == Qt::Checked)
            chosen.append(m_devices->item(i)->data(Qt::UserRole).toString());
    return chosen;
}

// A period that ends before it begins, or no device, gives nothing to print.
void dia_Haccp::updatePrintButton() { m_print->setEnabled(from() <= to() && !devices().isEmpty()); }

QString dia_Haccp::openReport(QWidget* parent, const QFont& font, const QString& programFolder,
                              const QString& workspace, const SSaveIni& prefs) {
    const QString folder = paths::join(programFolder, sensors::kDataFolder);
    const QDateTime now = Clock::current().now();
    dia_Haccp dialog(sensors::historyDevices(folder), now.date(), font, parent);
    // Acceptance alone is not enough: a reversed period or an empty device list also returns an
    // empty line.
    if (Prompter::current().openDialog(QStringLiteral("dia_Haccp"), [&dialog] { return dialog.exec(); }) !=
            QDialog::Accepted ||
        dialog.from() > dialog.to() || dialog.devices().isEmpty())
        return {};
    // madeBy stays empty, so the report takes the account of the operating system.
    const haccpprint::Request request{programFolder, workspace,        dialog.from(),
                                      dialog.to(),   dialog.devices(), {}};
    // A year of 20 devices takes seconds: the window answers meanwhile, and the report can be
    // cancelled until its job starts.
    QProgressDialog progress(QStringLiteral("HACCP-Bericht wird erstellt …"), QStringLiteral("Abbrechen"), 0,
                             int(request.devices.size()), parent);
    progress.setWindowTitle(Prompter::defaultCaption());
    progress.setFont(font);
    progress.setWindowModality(Qt::WindowModal);
    // Shown only when the work lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The busy cursor is restored on every return path.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The bar starts with one step per device; the callback raises its maximum as printReport
    // learns of more steps.
    const std::optional<recipeprint::Outcome> outcome =
        haccpprint::printReport(request, prefs, now, [&](int done, int total) {
            // Steps beyond the device count belong to the print job, which can no longer be
            // cancelled, so the button is removed.
            if (done > int(request.devices.size()))
                progress.setCancelButton(nullptr); // the job has started
            progress.setMaximum(total);
            progress.setValue(done);
            // Runs the event loop so the window repaints and a click on Abbrechen is seen before
            // wasCanceled is asked.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    // A cancelled report gives an empty line, as does one sent to the printer.
    return outcome ? haccpprint::messageLine(*outcome) : QString();
}
