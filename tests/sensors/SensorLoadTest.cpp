// 200 sensors at once against the real server and processor on loopback, with faulty messages
// mixed in and one reading held in its handler meanwhile. Bounded in count and time; stops by itself.
#include "SensorTestSupport.h"

#include "sensors/EasySocket.h"
#include "sensors/Fields.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace sensortest;
using Steady = std::chrono::steady_clock;

namespace {
constexpr int kSensors = 200;
constexpr int kMessagesEach = 250; // 50,000 in all
// The size the no-reply faults are padded to; the oversize fault is twice this.
constexpr int kChunk = 1023;

// Reads the second field of /proc/self/statm, the resident page count, and turns it into KiB. For
// example, 5000 pages of 4096 bytes give 5000 × 4 = 20000 KiB. It returns 0 when the file cannot
// be opened or has fewer than two fields.
long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Fills up to a total length of `size`; a 30-byte reading padded to kChunk gets 993 copies of
// `with`.
QByteArray padded(QByteArray bytes, int size, char with) {
    bytes += QByteArray(size - bytes.size(), with);
    return bytes;
}

// One thing a sensor sends: its parts go out as separate writes; `replies` answers are due.
struct Step {
    // Each entry is handed to one send() call.
    std::vector<QByteArray> parts;
    // Each reply is counted as 4 bytes when the sensor works out what it still has to receive.
    int replies = 1;
    // Makes the sensor open a fresh connection before its next step.
    bool reconnectAfter = false;
};

struct SensorPlan {
    // The local address the sensor binds to before it connects.
    std::string from;
    std::vector<Step> steps;
    // Only readings the server should accept are listed: plain ones, the split one and the
    // oversize one.
    std::vector<int> storedSequences; // what must be in the history file, once each
    // The count of "../" names in this plan; each one should add exactly one message line.
    int refusedNames = 0;
};

// Every tenth message is a fault, by turns: a reading split across two writes, invalid UTF-8,
// an unknown first field, a refused device name, an oversize message. The faults that get no
// reply fill a whole chunk, so whatever follows starts a chunk of its own.
SensorPlan planFor(int sensor, int messages) {
    SensorPlan plan;
    plan.from = "127.0.0." + std::to_string(sensor + 1);
    const QByteArray name = "S" + QByteArray::number(sensor);
    for (int k = 0; k < messages; ++k) {
        // Sequences stay unique per sensor because messages stay below 1000. For example, S3's
        // eighth message is 3007, sent as "n3007".
        const int sequence = sensor * 1000 + k;
        const QByteArray value = (sensor == 0 && k == 0) ? "9.5" : "4.5"; // S0's first breaks its limit
        const QByteArray reading =
            "login#Thermometer#" + name + "#" + value + "#1.0#n" + QByteArray::number(sequence);
        Step step;
        // Only k ending in 9 is a fault, and the kind rotates every ten messages: k=9 gives case
        // 0, 19 gives 1, 29 gives 2, 39 gives 3, 49 gives 4, and 59 gives case 0 again.
        switch (k % 10 == 9 ? (k / 10) % 5 : -1) {
        case 0:
            step.parts = {reading, "#x"};
            step.reconnectAfter = true; // the tail may still wait unread on this connection
            plan.storedSequences.push_back(sequence);
            break;
        case 1:
            // The reading gets an extra field of bytes that are not valid UTF-8, so nothing is
            // stored and no reply comes.
            step.parts = {padded(reading + "#\xff\xfe", kChunk, 'y')};
            step.replies = 0;
            break;
        case 2:
            // The first field is not "login", so the server gives no reply.
            step.parts = {padded("status#" + reading, kChunk, 'y')};
            step.replies = 0;
            break;
        case 3:
            step.parts = {
                padded("login#Thermometer#../" + name + "#4.5#1.0#n" + QByteArray::number(sequence) + "#",
                       kChunk, 'y')};
            step.replies = 0;
            ++plan.refusedNames;
            break;
        case 4:
            // The message is over a chunk long yet still a valid reading, so one reply and a
            // stored line are expected.
            step.parts = {padded(reading + "#", 2 * kChunk, 'x')};
            plan.storedSequences.push_back(sequence);
            break;
        default:
            step.parts = {reading};
            plan.storedSequences.push_back(sequence);
            break;
        }
        plan.steps.push_back(step);
    }
    return plan;
}

// Drives all sensors from one thread with non-blocking sockets.
class SensorSwarm {
public:
    // The plans are moved into per-sensor state that only the worker thread touches once start()
    // has run.
    SensorSwarm(quint16 port, std::vector<SensorPlan> plans) : m_port(port) {
        for (auto& plan : plans)
            m_sensors.push_back({std::move(plan)});
    }
    // Joins here in case failures() was never called.
    ~SensorSwarm() {
        if (m_thread.joinable())
            m_thread.join();
    }

    // The thread owns m_sensors and m_failures until it is joined; the main thread only reads the
    // two atomic flags.
    void start() {
        m_thread = std::thread([this] { run(); });
    }
    bool finished() const { return m_finished; }
    // All sensors but the first are through.
    bool othersFinished() const { return m_othersFinished; }
    // Joins first, so the list is read only after the worker has stopped writing to it.
    QStringList failures() {
        m_thread.join();
        return m_failures;
    }

private:
    // A sensor goes Connecting to Sending, then Waiting while replies are due, then back to
    // Sending, or to Connecting when a reconnect is wanted. After its last step it moves to
    // Draining and then to Done.
    enum class State { Connecting, Sending, Waiting, Draining, Done };
    struct Sensor {
        SensorPlan plan;
        size_t step = 0;
        size_t part = 0;
        int fd = -1;
        State state = State::Connecting;
        // Rises by 4 per expected reply when the last part is sent and falls by each byte
        // received; it is 0 while draining.
        int due = 0; // reply bytes still due on this connection
        // Earliest time for the next part to go out or for draining to end.
        Steady::time_point wakeAt{};
        // Counts connection attempts on this sensor; run() gives up after 20.
        int connects = 0;
    };

    // Prefixes the failure with the sensor's address so the test output names the sensor.
    void fail(const Sensor& sensor, const QString& what) {
        m_failures.append(QString::fromStdString(sensor.plan.from) + u' ' + what);
    }

    // Any earlier socket is closed first. The non-blocking connect normally returns before it
    // completes, so run() learns the outcome through POLLOUT and SO_ERROR. Binding to plan.from
    // makes the server see each sensor as a distinct peer.
    void connectSensor(Sensor& sensor) {
        if (sensor.fd >= 0)
            ::close(sensor.fd);
        sensor.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, sensor.plan.from.c_str(), &local.sin_addr);
        ::bind(sensor.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(m_port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        ::connect(sensor.fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
        sensor.state = State::Connecting;
        ++sensor.connects;
    }

    // The flag is read before the index moves on, because it belongs to the step just finished.
    void nextStep(Sensor& sensor) {
        const bool reconnect = sensor.plan.steps[sensor.step].reconnectAfter;
        ++sensor.step;
        sensor.part = 0;
        // Draining keeps the socket open for 100 ms so that any extra reply is caught by
        // receive().
        if (sensor.step == sensor.plan.steps.size()) {
            // Anything that still comes would be a reply too many.
            sensor.state = State::Draining;
            sensor.wakeAt = Steady::now() + std::chrono::milliseconds(100);
        } else if (reconnect) {
            connectSensor(sensor);
        } else {
            sensor.state = State::Sending;
        }
    }

    // Sends one part per call. On a non-blocking socket a short write counts as a failure, so
    // every part must go out whole.
    void send(Sensor& sensor) {
        const Step& step = sensor.plan.steps[sensor.step];
        const QByteArray& bytes = step.parts[sensor.part];
        if (::send(sensor.fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) != bytes.size()) {
            fail(sensor, QStringLiteral("send failed"));
            sensor.state = State::Done;
            return;
        }
        if (++sensor.part < step.parts.size()) {
            sensor.wakeAt = Steady::now() + std::chrono::milliseconds(1); // the rest in a later segment
            return;
        }
        // For example, one reply makes due 4 bytes. A fault with no reply leaves due at 0 and
        // moves on at once on the same connection.
        sensor.due += 4 * step.replies;
        if (sensor.due == 0)
            nextStep(sensor);
        else
            sensor.state = State::Waiting;
    }

    // EAGAIN means there is no data yet. A zero return or any other error means the server closed
    // the connection or failed it.
    void receive(Sensor& sensor) {
        char buffer[4096];
        const ssize_t n = ::recv(sensor.fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (n < 0 && errno == EAGAIN)
                return;
            fail(sensor, QStringLiteral("closed by the server at step %1").arg(sensor.step));
            sensor.state = State::Done;
            return;
        }
        // The bytes must be a prefix of up to three back-to-back "O\0K\0" replies and must not
        // exceed what is still due. While draining, due is 0, so any byte at all fails here.
        if (QByteArray(buffer, n) != QByteArray("O\0K\0O\0K\0O\0K\0", 12).left(n) || n > sensor.due) {
            fail(sensor, QStringLiteral("unexpected reply bytes at step %1").arg(sensor.step));
            sensor.state = State::Done;
            return;
        }
        sensor.due -= static_cast<int>(n);
        // Bytes that arrive while still Connecting or Sending are counted, but only Waiting
        // advances the step.
        if (sensor.state == State::Waiting && sensor.due == 0)
            nextStep(sensor);
    }

    // A single loop serves all sensors. Each pass sends parts whose time has come, ends finished
    // drains, polls the sockets that await a connect or a reply, and then handles the ready ones.
    void run() {
        for (Sensor& sensor : m_sensors)
            connectSensor(sensor);
        // Set shorter than the 250 s the test pumps, so a stuck run ends here with failures rather
        // than hanging.
        const auto deadline = Steady::now() + std::chrono::seconds(240);
        std::vector<pollfd> fds;
        std::vector<Sensor*> polled;
        for (;;) {
            bool othersDone = true;
            bool allDone = true;
            fds.clear();
            polled.clear();
            const auto now = Steady::now();
            for (size_t i = 0; i < m_sensors.size(); ++i) {
                Sensor& sensor = m_sensors[i];
                // Sending sensors are driven by time, not by poll, and so are not in the poll set.
                if (sensor.state == State::Sending && now >= sensor.wakeAt)
                    send(sensor);
                if (sensor.state == State::Draining && now >= sensor.wakeAt) {
                    ::close(sensor.fd);
                    sensor.fd = -1;
                    sensor.state = State::Done;
                }
                if (sensor.state != State::Done) {
                    allDone = false;
                    // Stays true only while sensor 0 is the sole sensor still running.
                    othersDone = othersDone && i == 0;
                }
                short events = 0;
                if (sensor.state == State::Connecting)
                    events = POLLOUT;
                else if (sensor.state == State::Waiting || sensor.state == State::Draining)
                    events = POLLIN;
                if (events) {
                    fds.push_back({sensor.fd, events, 0});
                    polled.push_back(&sensor);
                }
            }
            // Published on every pass, so the handler held for S0 in the main thread can return as
            // soon as the rest are through.
            m_othersFinished = othersDone;
            if (allDone)
                break;
            if (now > deadline) {
                for (Sensor& sensor : m_sensors)
                    if (sensor.state != State::Done)
                        fail(sensor, QStringLiteral("timed out at step %1").arg(sensor.step));
                break;
            }
            bool timed = false;
            // Uses a 1 ms poll while any drain or delayed part is pending, so their times are
            // checked promptly; otherwise it uses 50 ms.
            for (const Sensor& sensor : m_sensors)
                timed = timed || sensor.state == State::Draining ||
                        (sensor.state == State::Sending && sensor.wakeAt > now);
            ::poll(fds.data(), fds.size(), timed ? 1 : 50);
            for (size_t i = 0; i < fds.size(); ++i) {
                Sensor& sensor = *polled[i];
                if (!fds[i].revents)
                    continue;
                if (sensor.state == State::Connecting) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    ::getsockopt(sensor.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                    // A failed connect is retried on a new socket up to 20 attempts; after that
                    // the sensor is reported and stays Connecting until the deadline.
                    if (error != 0 && sensor.connects < 20)
                        connectSensor(sensor);
                    else if (error != 0)
                        fail(sensor, QStringLiteral("cannot connect"));
                    else
                        sensor.state = State::Sending;
                } else {
                    receive(sensor);
                }
            }
        }
        for (Sensor& sensor : m_sensors)
            if (sensor.fd >= 0)
                ::close(sensor.fd);
        // Both flags are set even after a timeout, so a held handler and the test's pump are
        // released.
        m_othersFinished = true;
        m_finished = true;
    }

    quint16 m_port;
    std::vector<Sensor> m_sensors;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_othersFinished{false};
    QStringList m_failures;
};

} // namespace

class SensorLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Memory-backed when there is such a folder: the test is about the server, not the disk.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/mehlora-load-XXXXXX"));
        else
            folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        // The settings file lives in the temporary folder and is shared with the readings
        // processor through the provider below.
        prefs = std::make_shared<SSaveIni>(folder->filePath(QStringLiteral("Prefs.ini")));
        sensors::SensorSurface surface;
        // Collects the processor's message lines; the test expects exactly one per refused device
        // name.
        surface.appendMessageLine = [this](const QString& line) { messageLines.append(line); };
        // One reading stays in its handler, with the event loop running, until every other sensor
        // is through: the server must serve the others meanwhile.
        surface.askReason = [this](const QString&, bool) -> std::optional<QString> {
            // Counts how many readings asked for a reason; only S0's first reading should.
            ++held;
            // Pumps the event loop until closeWhen holds, which requires the server to keep
            // answering the other 199 sensors from inside this handler.
            EXPECT_TRUE(pumpUntil(closeWhen, 240000));
            // The test later finds this text in field 3 of S0's first history line.
            return QStringLiteral("Tür offen");
        };
        // History files go under "Serverdaten" in the temporary folder. The second provider always
        // returns null.
        readings = std::make_unique<sensors::SensorReadings>(
            folder->filePath(QStringLiteral("Serverdaten")), [this] { return prefs; }, [] { return nullptr; },
            surface);
        // Each message's reply is whatever processSensorMessage returns; the swarm connects to the
        // port reported by listeningPort().
        server = std::make_unique<sensors::EasySocket>(
            0, [this](const QString& message) { return readings->processSensorMessage(message); },
            [](const QString&) {});
        ASSERT_TRUE(server->ensureListening());
        // Fixes the time for the processor during the test; TearDown removes it again.
        Clock::install(&clock);
    }
    void TearDown() override { Clock::install(nullptr); }

    // Runs the swarm; what must be stored per sensor and the number of refused names come back,
    // the plans themselves (megabytes of messages) are gone again.
    QStringList run(int sensorCount, int messagesEach, std::vector<std::vector<int>>& stored, int& refused) {
        std::vector<SensorPlan> plans;
        // Both outputs are reset, so results from an earlier round are not mixed in.
        stored.clear();
        refused = 0;
        for (int i = 0; i < sensorCount; ++i) {
            plans.push_back(planFor(i, messagesEach));
            stored.push_back(plans.back().storedSequences);
            refused += plans.back().refusedNames;
        }
        // The swarm gets its own copy of the plans, which is freed when this function returns.
        SensorSwarm swarm(server->listeningPort(), plans);
        // Captures the local swarm by reference; it is only called while the swarm is alive,
        // because the held handler runs inside the pump below.
        closeWhen = [&] { return swarm.othersFinished(); };
        swarm.start();
        // The server runs on this thread's event loop, so the loop must be pumped while the swarm
        // works.
        EXPECT_TRUE(pumpUntil([&] { return swarm.finished(); }, 250000));
        const QStringList failures = swarm.failures();
        // The server sees every close, and what it closed is gone.
        EXPECT_TRUE(pumpUntil([&] { return server->clients().empty(); }, 10000));
        // Flushes objects queued with deleteLater so the closed client sockets are really gone
        // before children() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(server->children().isEmpty());
        return failures;
    }

    // The sequence numbers stored for a device, in file order.
    std::vector<int> storedSequences(int sensor) const {
        // Field 10 of a history line is the message's last field, such as "n3007"; mid(1) drops
        // the "n", giving 3007.
        std::vector<int> sequences;
        const QString path = readings->historyPath(QStringLiteral("S%1").arg(sensor));
        for (const QString& line : QString::fromUtf8(readFile(path)).split(u'\n', Qt::SkipEmptyParts))
            sequences.push_back(sensors::field(line, 10).mid(1).toInt());
        return sequences;
    }

    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(10, 0))};
    std::unique_ptr<QTemporaryDir> folder;
    std::shared_ptr<SSaveIni> prefs;
    QStringList messageLines;
    std::unique_ptr<sensors::SensorReadings> readings;
    std::unique_ptr<sensors::EasySocket> server;
    std::function<bool()> closeWhen;
    int held = 0;
};

TEST_F(SensorLoadTest, TwoHundredSensorsWithFaultsWhileOneReadingIsStillBeingHandled) {
    // A first round brings the process to its working size.
    std::vector<std::vector<int>> stored;
    int refused = 0;
    EXPECT_EQ(run(20, 20, stored, refused), QStringList());
    // Hands freed heap back to the system so the resident size reflects live memory.
    malloc_trim(0);
    const long before = residentKiB();

    // A limit of 8 plus a last reading from the same day as the fixed clock makes S0's first
    // reading, 9.5, ask for a reason.
    prefs->setValue(QStringLiteral("Server Gerät"), QStringLiteral("S0.dat-MAX"), QStringLiteral("8"), false);
    prefs->setValue(QStringLiteral("Server Gerät"), QStringLiteral("S0.dat-LAST"),
                    QStringLiteral("07.03.2024#09:00###login#Thermometer#S0#5#1.0#n0#127.0.0.1"), false);
    // Removes the history from the first round, so each file holds only this round's lines.
    QDir(readings->dataFolder()).removeRecursively();
    messageLines.clear();

    EXPECT_EQ(run(kSensors, kMessagesEach, stored, refused), QStringList());
    malloc_trim(0);
    const long after = residentKiB();

    // Each sensor's history must hold exactly its accepted sequences, in sending order with none
    // repeated, and must end with the line saved as its LAST value.
    for (int i = 0; i < kSensors; ++i) {
        EXPECT_EQ(storedSequences(i), stored[i]) << "S" << i;
        QString last;
        prefs->getValue(QStringLiteral("Server Gerät"), QStringLiteral("S%1.dat-LAST").arg(i), last);
        EXPECT_TRUE(QString::fromUtf8(readFile(readings->historyPath(QStringLiteral("S%1").arg(i))))
                        .endsWith(last + u'\n'))
            << "S" << i;
    }
    EXPECT_EQ(messageLines.size(), refused);
    EXPECT_EQ(held, 1);
    // Field 3 of the whole file is the reason field of its first line, which is S0's held reading.
    EXPECT_EQ(sensors::field(QString::fromUtf8(readFile(readings->historyPath(QStringLiteral("S0")))), 3),
              QStringLiteral("Tür offen"));
    EXPECT_TRUE(server->isListening());

#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed memory in quarantine: resident size says nothing here.
#else
    EXPECT_LT(after - before, 8 * 1024) << before << " KiB before, " << after << " KiB after";
#endif
    std::printf("resident memory: %ld KiB before, %ld KiB after\n", before, after);
}
