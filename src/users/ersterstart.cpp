/*
 * Shows the first-start guidance at a fixed position and, once it is visible, keeps the settings
 * dialog open until it is confirmed. runFirstStart sets the font, which fitTextFont shrinks until
 * the wrapped text fits the screen below that position, and sets the timer delay. showEvent then
 * starts the timer, and timerFired stops it, loops over the settings and accepts, so exec returns
 * Accepted.
 */
#include "users/ersterstart.h"

#include "controls/ScreenPlacement.h"
#include "platform/Prompter.h"
#include "settings/PrefsKeys.h"
#include "users/Einstellung.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Both the font fitting and the move in timerFired measure from this point, so the two must agree.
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
    // A large main-window font must not push the text off a small screen.
    m_text->setWordWrap(true);
    m_font = m_text->font();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    m_timer.setInterval(kSettingsDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &ersterstart::timerFired);
    screenplacement::keepOnScreen(this, 0, kPosition);
}

void ersterstart::setControlFont(const QFont& font) {
    m_font = font;
    fitTextFont();
}

void ersterstart::fitTextFont() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = layout()->contentsMargins();
    // With an available area of 1280 by 800 at the origin and margins of 11, the text gets 1280 −
    // 190 − 22 = 1068 wide and 800 − 100 − 22 = 678 high.
    const int width = area.right() + 1 - kPosition.x() - margins.left() - margins.right();
    const int height = area.bottom() + 1 - kPosition.y() - margins.top() - margins.bottom();
    // The text wraps at the room right of its position; a font too large for the room below steps down.
    QFont font = m_font;
    m_text->setFont(font);
    while (m_text->heightForWidth(width) > height) {
        // Pixel-sized fonts step down by 1 to 8 pixels, point-sized ones (pixelSize is -1) by half
        // a point to 6; at either floor the loop stops and the text keeps that size.
        if (font.pixelSize() > 8)
            font.setPixelSize(font.pixelSize() - 1);
        else if (font.pixelSize() < 0 && font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            break;
        m_text->setFont(font);
    }
}

void ersterstart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The settings open only after the guidance has been shown and the delay has passed.
    m_timer.start();
}

void ersterstart::timerFired() {
    move(kPosition);
    // Stopped before the settings loop, since the repeating timer would otherwise fire again
    // inside the nested dialogs.
    m_timer.stop();
    SettingsFields fields;
    fields.programFolder = m_programFolder;
    // Nothing to synchronise with before the main window is there.
    fields.synchroniseOffered = false;
    fields.versionsPerRecipe = QString::number(prefs::kDefaultVersionsPerRecipe);
    // A settings dialog that was not confirmed opens again; only a confirmation leaves the loop.
    while (!users::openSettings(this, fields).confirmed) {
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
