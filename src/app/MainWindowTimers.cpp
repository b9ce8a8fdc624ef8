// The main window's four timers and their one dispatcher.
#include "app/CMehloraDlg.h"

#include <QComboBox>
#include <QTimer>

void CMehloraDlg::createTimers() {
    const auto make = [this](int id, bool once) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(once);
        connect(timer, &QTimer::timeout, this, [this, id] { timerFired(id); });
        return timer;
    };
    m_splashTimer = make(kSplashTimer, true);
    m_rememberTimer = make(kRememberTimer, true);
    m_relistenTimer = make(kRelistenTimer, false);
    m_dailyTimer = make(kDailyTimer, false);
}

QTimer* CMehloraDlg::timer(int id) const {
    switch (id) {
    case kSplashTimer:
        return m_splashTimer;
    case kRememberTimer:
        return m_rememberTimer;
    case kRelistenTimer:
        return m_relistenTimer;
    case kDailyTimer:
        return m_dailyTimer;
    default:
        return nullptr;
    }
}

void CMehloraDlg::timerFired(int id) {
    switch (id) {
    case kSplashTimer:
        m_splashTimer->stop();
        hideSplash();
        activateWindow();
        m_chooser->setFocus();
        raise();
        if (!isActiveWindow()) {
            appendMessageLine(QStringLiteral("Fenster hat kein Focus\r\nVerwende Alt + TAB\r\n"));
            m_chooser->raise();
            m_chooser->setFocus();
        }
        layoutPicture();
        drawPicture();
        break;
    case kRememberTimer:
        rememberAmounts();
        break;
    case kRelistenTimer:
        if (m_hooks.keepSensorServerListening)
            m_hooks.keepSensorServerListening();
        break;
    case kDailyTimer:
        if (m_hooks.dailySensorCheck)
            m_hooks.dailySensorCheck();
        break;
    default:
        break;
    }
}
