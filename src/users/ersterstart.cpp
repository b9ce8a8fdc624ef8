#include "users/ersterstart.h"

#include "platform/Prompter.h"
#include "users/Einstellung.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const QPoint kPosition(190, 100);
} // namespace

QString ersterstart::guidanceText() {
    return QStringLiteral("Du scheinst Mehlora das erste Mal zu starten.\r"
                          "Zum Anfang muss du mir sagen wer du bist und ein Passwort für dich Festlegen\r"
                          "Später wirst du dich nur noch mit deinen Passwort anmelden.\r"
                          "Ich erkenne daran wer du bist.\rOb du Rechte hast etwas zu verändern \r"
                          "und hinterlege deinen Namen wenn du etwas änderst."
                          "\rDrücke dazu auf das + hinter Passwort\r\r"
                          "\rDann wähle noch einen Arbeitsbereich aus\r"
                          "Arbeitsbereich ist so etwas wie \"Bäckerei\" oder \"Konditorei\"\r"
                          "\rDrücke dazu auf das + hinter Arbeitsbereich\r\r");
}

ersterstart::ersterstart(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_text(new QLabel(this)) {
    setWindowTitle(QStringLiteral("kleine Hilfe"));
    m_text->setObjectName(QStringLiteral("text"));
    // A carriage return starts a new line in the text.
    m_text->setText(guidanceText().replace(u'\r', u'\n'));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    m_timer.setInterval(kSettingsDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &ersterstart::timerFired);
}

void ersterstart::setControlFont(const QFont& font) { m_text->setFont(font); }

void ersterstart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_timer.start();
}

void ersterstart::timerFired() {
    move(kPosition);
    m_timer.stop();
    SettingsFields fields;
    fields.programFolder = m_programFolder;
    while (!users::openSettings(this, fields)) {
    }
    accept();
}

namespace users {

bool runFirstStart(const QFont& font, const QString& programFolder, int settingsDelayMs) {
    ersterstart dialog(programFolder);
    dialog.setControlFont(font);
    dialog.setSettingsDelay(settingsDelayMs);
    return Prompter::current().openDialog(QStringLiteral("ersterstart"), [&] { return dialog.exec(); }) ==
           QDialog::Accepted;
}

} // namespace users
