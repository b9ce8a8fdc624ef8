#pragma once
#include <QDialog>
#include <QFont>
#include <QTimer>

class QLabel;

// The first-start guidance: explains what to set up, then keeps the settings open until confirmed.
class ersterstart : public QDialog {
    Q_OBJECT
public:
    static QString guidanceText();
    static constexpr int kSettingsDelayMs = 50;

    explicit ersterstart(const QString& programFolder, QWidget* parent = nullptr);
    void setControlFont(const QFont& font);
    void setSettingsDelay(int milliseconds) { m_timer.setInterval(milliseconds); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void timerFired();
    void fitTextFont();

    QString m_programFolder;
    QLabel* m_text;
    QFont m_font; // as the caller set it; shown smaller when the screen is too small for it
    QTimer m_timer;
};

namespace users {
// Shows the guidance; true when the settings were confirmed through it.
bool runFirstStart(const QFont& font, const QString& programFolder,
                   int settingsDelayMs = ersterstart::kSettingsDelayMs);
} // namespace users
