// The main window's timers and their one dispatcher.
#include "app/CMehloraDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

void CMehloraDlg::createTimers() {
    // Each timer is a child of the window, and every timeout is routed by id to timerFired, so one
    // switch handles them all. Splash and remember fire once; the others repeat. No interval is
    // set here.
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
    m_volumeTimer = make(kVolumeTimer, false);
    // The service that owns the sensors may end: then this window runs the server itself.
    m_takeoverTimer = new QTimer(this);
    connect(m_takeoverTimer, &QTimer::timeout, this, [this] {
        startOrStopSensorServer();
        showWorkspaceInfo();
    });
}

// Unknown ids give nullptr.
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
    case kVolumeTimer:
        return m_volumeTimer;
    default:
        return nullptr;
    }
}

void CMehloraDlg::timerFired(int id) {
    switch (id) {
    case kSplashTimer: {
        // Stopping makes a direct call act like the timer's own expiry.
        m_splashTimer->stop();
        hideSplash();
        // A baker who already moved on from the box (to the amount, say) keeps typing there.
        QWidget* focus = focusWidget();
        // Focus on any widget other than the chooser or its line edit means the baker is busy
        // there, so the focus is not moved.
        const bool inUse =
            focus && focus != m_chooser && focus != static_cast<QWidget*>(m_chooser->lineEdit());
        activateWindow();
        if (!inUse)
            m_chooser->setFocus();
        raise();
        // If activation was refused, a message asks for Alt+Tab and the chooser is still raised
        // and focused.
        if (!isActiveWindow()) {
            appendMessageLine(QStringLiteral("Fenster hat kein Focus\r\nVerwende Alt + TAB\r\n"));
            m_chooser->raise();
            m_chooser->setFocus();
        }
        // Layout before drawing, so the picture is drawn into its final size.
        layoutPicture();
        drawPicture();
        break;
    }
    case kRememberTimer:
        // rememberAmounts stops the remember timer itself.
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
    case kVolumeTimer:
        if (m_hooks.pollVolumes)
            m_hooks.pollVolumes(this);
        break;
    default:
        break;
    }
}
