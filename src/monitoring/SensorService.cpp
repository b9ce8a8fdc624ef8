#include "monitoring/SensorService.h"

#include "monitoring/PendingReasons.h"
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

int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}
} // namespace

SensorService::SensorService(QString dataFolder, ServicePeriods periods)
    : m_dataFolder(std::move(dataFolder)), m_periods(periods), m_ownership(m_dataFolder) {
    m_prefs = std::make_shared<SSaveIni>(paths::join(m_dataFolder, prefs::kFileName));
    m_prefs->load();
    // The firmware list as the window last fetched it; the service itself goes on no download.
    m_firmware =
        std::make_shared<SSaveIni>(paths::join(m_dataFolder, QStringLiteral("UpdateController.ini")));
    m_firmware->load();
    connect(&m_ownershipTimer, &QTimer::timeout, this, &SensorService::tryToOwn);
    connect(&m_relistenTimer, &QTimer::timeout, this, [this] {
        if (m_station)
            m_station->keepListening();
    });
    connect(&m_dailyTimer, &QTimer::timeout, this, [this] {
        if (m_station)
            m_station->dailyCheck();
    });
}

SensorService::~SensorService() { stop(); }

void SensorService::start() {
    tryToOwn();
    if (!m_ownership.held()) {
        qInfo().noquote() << QStringLiteral("Sensor-Server läuft schon im Fenster; der Dienst wartet.");
        m_ownershipTimer.start(m_periods.ownershipMs);
    }
}

void SensorService::tryToOwn() {
    if (m_station || !m_ownership.tryTake())
        return;
    m_ownershipTimer.stop();
    // What the window stored while it owned the sensors.
    m_prefs->load();
    const AlarmConfig config = readAlarmConfig(m_dataFolder);
    sensors::SensorStation::Surface surface;
    surface.appendMessageLine = [](const QString& line) { qInfo().noquote() << line; };
    surface.setStatusLine = [](const QString& text) {
        if (!text.isEmpty())
            qWarning().noquote() << text;
    };
    if (config.sends())
        m_alarms = std::make_unique<AlarmMonitor>(
            config, m_dataFolder, [this] { return currentPrefs(); }, m_periods.alarmTickMs,
            m_periods.mailRetryMs);
    surface.readingStored = [this](const QString& device, double value) {
        if (m_alarms)
            m_alarms->reading(device, value);
    };
    // Nobody is there to answer the limit question: the window asks it when it next starts.
    surface.askReason = [this](const QString& device, bool upper) -> std::optional<QString> {
        const QDateTime now = Clock::current().now();
        keepPendingReason(
            paths::join(m_dataFolder, sensors::kDataFolder),
            {device, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())), upper});
        return std::nullopt;
    };
    surface.showServerState = [](bool listening) {
        if (!listening)
            qWarning().noquote() << QStringLiteral("Sensor-Server konnte nicht lauschen.");
    };
    m_station = std::make_unique<sensors::SensorStation>(
        paths::join(m_dataFolder, sensors::kDataFolder), [this] { return currentPrefs(); },
        [this] { return m_firmware; }, surface);
    int port = kDefaultPort;
    m_prefs->getIntValue(prefs::kServerPort.section, prefs::kServerPort.key, port);
    m_station->start(quint16(port));
    m_relistenTimer.start(m_periods.relistenMs);
    m_dailyTimer.start(m_periods.dailyMs);
    m_station->dailyCheck();
    qInfo().noquote() << QStringLiteral("Sensor-Dienst läuft, Port ") + QString::number(port);
    Q_EMIT serverStarted(quint16(port), m_station->listening());
}

std::shared_ptr<SSaveIni> SensorService::currentPrefs() {
    m_prefs->reloadIfChanged();
    return m_prefs;
}

void SensorService::stop() {
    m_ownershipTimer.stop();
    m_relistenTimer.stop();
    m_dailyTimer.stop();
    m_station.reset();
    m_alarms.reset();
    m_ownership.release();
}

int runSensorService(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Mehlora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrel"));
    const QStringList arguments = paths::absoluteArguments(QCoreApplication::arguments());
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
    service.start();
    const int code = app.exec();
    // Readings are answered only once they are on disk: closing the server loses none.
    service.stop();
    Prompter::install(nullptr);
    qInfo().noquote() << QStringLiteral("Sensor-Dienst beendet.");
    return code;
}

} // namespace monitoring
