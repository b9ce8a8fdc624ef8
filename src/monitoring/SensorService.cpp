/*
 * Runs the sensor monitor as a headless service. runSensorService sets up a QCoreApplication in
 * the data folder and installs a prompter that only logs. It also turns SIGTERM and SIGINT into an
 * end of the event loop through a socket pair. While another process holds the sensors,
 * SensorService tries again every ownershipMs; once it owns them, it starts the relisten and daily
 * timers. The monitor gets preferences and a firmware list that are read again when their files
 * change.
 */
#include "monitoring/SensorService.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "sensors/SensorKeys.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace monitoring {

namespace {
constexpr int kDefaultPort = 80;

// Nobody sits at a service: messages go to the journal, questions are answered with No.
class JournalPrompter final : public Prompter {
public:
    Answer ask(const QString& text, const QString&, Buttons buttons) override {
        qInfo().noquote() << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
        // OkCancel is answered with Cancel and every other button set except Ok with No, so no
        // question asked here goes ahead unattended.
        return buttons == Buttons::Ok         ? Answer::Ok
               : buttons == Buttons::OkCancel ? Answer::Cancel
                                              : Answer::No;
    }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString chooseFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> enterText(const QString&, const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    int openDialog(const QString&, const std::function<int()>&) override { return 0; }
};

// Index 0 is read by the QSocketNotifier in the event loop; index 1 is written by the signal
// handler.
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // The handler only writes one byte, because Qt may not be called from a signal handler; the
    // quit happens later in the event loop.
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}
} // namespace

namespace {
MonitorSurface journal() {
    MonitorSurface surface;
    surface.appendMessageLine = [](const QString& line) { qInfo().noquote() << line; };
    surface.setStatusLine = [](const QString& text) {
        if (!text.isEmpty())
            qWarning().noquote() << text;
    };
    surface.report = [](const QString& line) { qWarning().noquote() << line; };
    // Nobody is there to answer a limit question: it waits in the data folder for a window.
    return surface;
}
} // namespace

SensorService::SensorService(QString dataFolder, ServicePeriods periods)
    : m_dataFolder(std::move(dataFolder)), m_periods(periods),
      m_prefs(std::make_shared<SSaveIni>(paths::join(m_dataFolder, prefs::kFileName))),
      // The firmware list as the window last fetched it; the service itself goes on no download.
      m_firmware(
          std::make_shared<SSaveIni>(paths::join(m_dataFolder, QStringLiteral("UpdateController.ini")))),
      m_monitor(
          m_dataFolder, SensorOwnership::Holder::Service, [this] { return currentPrefs(); },
          [this] { return currentFirmware(); }, journal(), periods.alarmTickMs, periods.mailRetryMs) {
    m_prefs->load();
    connect(&m_ownershipTimer, &QTimer::timeout, this, &SensorService::tryToOwn);
    connect(&m_relistenTimer, &QTimer::timeout, this, [this] { m_monitor.keepListening(); });
    connect(&m_dailyTimer, &QTimer::timeout, this, [this] { m_monitor.dailyCheck(); });
}

SensorService::~SensorService() { stop(); }

void SensorService::start() {
    tryToOwn();
    if (!m_monitor.owns())
        m_ownershipTimer.start(m_periods.ownershipMs);
}

void SensorService::tryToOwn() {
    if (m_monitor.owns())
        return;
    // What the window stored while it owned the sensors.
    m_prefs->load();
    int port = kDefaultPort;
    m_prefs->getIntValue(prefs::kServerPort.section, prefs::kServerPort.key, port);
    const SensorMonitor::Start started = m_monitor.start(quint16(port));
    if (started == SensorMonitor::Start::OwnedElsewhere) {
        // The waiting line is logged once per run, not at every retry, and the ownership timer
        // keeps running.
        if (!m_toldWaiting)
            qInfo().noquote() << QStringLiteral("Sensor-Server läuft schon ") + m_monitor.holderText() +
                                     QStringLiteral("; der Dienst wartet.");
        m_toldWaiting = true;
        return;
    }
    m_ownershipTimer.stop();
    if (started == SensorMonitor::Start::NotListening) {
        const QString reason =
            QStringLiteral("Sensor-Server konnte nicht lauschen: ") + m_monitor.listenFailure();
        qCritical().noquote() << reason;
        // Stopping hands the sensors back, so a window can take them while the service ends.
        m_monitor.stop();
        Q_EMIT failed(reason);
        return;
    }
    // The daily timer first fires only after dailyMs (five hours by default), so the check also
    // runs once right away.
    m_relistenTimer.start(m_periods.relistenMs);
    m_dailyTimer.start(m_periods.dailyMs);
    m_monitor.dailyCheck();
    qInfo().noquote() << QStringLiteral("Sensor-Dienst läuft, Port ") + QString::number(port);
    Q_EMIT serverStarted(quint16(port), true);
}

std::shared_ptr<SSaveIni> SensorService::currentPrefs() {
    m_prefs->reloadIfChanged();
    return m_prefs;
}

std::shared_ptr<SSaveIni> SensorService::currentFirmware() {
    // A window that fetched a new list, or found none, replaces or removes the file: read it whole
    // again, so that a type no longer listed is gone too.
    const nativepaths::ChangeStamp stamp = nativepaths::changeStamp(m_firmware->path());
    if (stamp != m_firmwareStamp) {
        m_firmwareStamp = stamp;
        // A new object is built instead of reloading in place, so a caller still holding the old
        // pointer keeps a whole, unchanged list.
        m_firmware = std::make_shared<SSaveIni>(m_firmware->path());
        m_firmware->load();
    }
    return m_firmware;
}

void SensorService::stop() {
    // The timers stop before the monitor does, so no retry or relisten tick reopens the server
    // after it has closed.
    m_ownershipTimer.stop();
    m_relistenTimer.stop();
    m_dailyTimer.stop();
    m_monitor.stop();
}

int runSensorService(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Mehlora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrel"));
    const QStringList arguments = paths::absoluteArguments(QCoreApplication::arguments());
    // Index 0 is the program and index 1 the service option, so "mehlora --sensoren /srv/mehlora"
    // takes the data folder from index 2. Without that argument, the program folder stays as paths
    // sets it.
    if (arguments.size() > 2)
        paths::setProgramFolder(paths::withTrailingSlash(arguments.at(2)));
    if (!paths::enterProgramFolder()) {
        qCritical().noquote() << QStringLiteral("Datenordner nicht erreichbar: ") + paths::programFolder();
        return 1;
    }
    JournalPrompter prompter;
    Prompter::install(&prompter);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return 1;
    QSocketNotifier notifier(gSignalPipe[0], QSocketNotifier::Read);
    // The byte is read to empty the socket; then the loop ends and runSensorService goes on to
    // stop the service.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(gSignalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    SensorService service(paths::programFolder());
    // A server that cannot listen ends the service with a failure: systemd restarts it, and the
    // journal says why.
    QObject::connect(
        &service, &SensorService::failed, &app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    // tryToOwn may emit failed inside start, before exec runs, and QCoreApplication::exit does
    // nothing while no event loop runs. The queued connection makes the exit wait for exec.
    service.start();
    const int code = app.exec();
    // Readings are answered only once they are on disk: closing the server loses none.
    service.stop();
    Prompter::install(nullptr);
    if (code == 0)
        qInfo().noquote() << QStringLiteral("Sensor-Dienst beendet.");
    return code;
}

} // namespace monitoring
