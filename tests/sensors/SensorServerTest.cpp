/*
 * Exercises the sensor server over real local TCP connections. Each test builds an EasySocket with
 * port 0 and requires it to report a non-zero listening port. Its message callback records every
 * message and hands it to the fixture's SensorReadings, and its connection callback records the
 * peer texts. Sensor clients from the support header connect from this thread, and every wait runs
 * the event loop so the server's slots get to run. The tests pin down the replies (four UTF-16
 * bytes for "OK", or a UTF-16 firmware address), the peer address appended to each message, and
 * when connections close, with the fixed clock driving eviction and idle timeouts.
 */
#include "SensorTestSupport.h"

#include "sensors/EasySocket.h"
#include "sensors/Fields.h"
#include "support/ScriptedPrompter.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace sensortest;

namespace {
// Copies the string's code units as raw bytes in host byte order, two per unit. On a little-endian
// machine "ab" gives the four bytes "a\0b\0", the same shape as the server's "O\0K\0".
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

class SensorServerTest : public ::testing::Test, protected ReadingsFixture {
protected:
    void SetUp() override {
        // The message is recorded before the readings see it, so tests can check what arrived even
        // when nothing is answered. Whatever processSensorMessage returns goes back to the server.
        server = std::make_unique<sensors::EasySocket>(
            0,
            [this](const QString& message) {
                messages.append(message);
                return readings.processSensorMessage(message);
            },
            [this](const QString& text) { connections.append(text); });
        // An assert inside SetUp ends the test at once, so no test runs without a listening
        // server.
        ASSERT_TRUE(server->ensureListening());
        port = server->listeningPort();
        ASSERT_NE(port, 0);
    }
    // Waits until at least `count` messages reached the callback. Tests use it where the server
    // sends no bytes that `reply` could wait for.
    bool handled(int count) {
        return pumpUntil([&] { return messages.size() >= count; });
    }

    ScriptedPrompter prompter;
    QStringList messages;
    QStringList connections;
    std::unique_ptr<sensors::EasySocket> server;
    quint16 port = 0;
};

TEST_F(SensorServerTest, AnswersOkInUtf16AndKeepsTheConnection) {
    Sensor sensor(port);
    ASSERT_TRUE(sensor.connected());
    sensor.send("login#Thermometer#A#3.0#1.0");
    EXPECT_EQ(sensor.reply(4), QByteArray("O\0K\0", 4));
    // Leading blanks and the trailing CR LF are trimmed before the message is handed on, as the
    // expected messages below show.
    sensor.send("  login#Thermometer#A#3.5#1.0\r\n");
    EXPECT_EQ(sensor.reply(4), QByteArray("O\0K\0", 4));
    // Each message handed on carries "#" and the peer address at its end.
    EXPECT_EQ(messages, QStringList({s("login#Thermometer#A#3.0#1.0#127.0.0.1"),
                                     s("login#Thermometer#A#3.5#1.0#127.0.0.1")}));
    // One history line per login, so two here.
    EXPECT_EQ(history(s("A")).count(u'\n'), 2);
    // Both messages came over the same single connection, which the server keeps open.
    EXPECT_EQ(server->clients().size(), 1u);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(SensorServerTest, OnlyAnExactLastFieldEndeCloses) {
    // Each case pairs a message with whether the server must close the connection. Only a
    // lowercase last field "ende" closes, with or without CR LF; "Ende" and "ende." do not.
    const std::pair<const char*, bool> cases[] = {
        {"login#Thermometer#A#3.0#1.0#ende", true},
        {"login#Thermometer#A#3.0#1.0#ende\r\n", true},
        {"login#Thermometer#A#3.0#1.0#Ende", false},
        {"login#Thermometer#A#3.0#1.0#ende.", false},
        {"hallo#ende", true}, // closes even without a reply
    };
    for (const auto& [message, closes] : cases) {
        Sensor sensor(port);
        ASSERT_TRUE(sensor.connected()) << message;
        sensor.send(message);
        // Only login messages are answered with four bytes. "hallo#ende" gets zero bytes, yet its
        // connection is still closed.
        const bool answered = QByteArray(message).startsWith("login");
        EXPECT_EQ(sensor.reply(answered ? 4 : 0), answered ? QByteArray("O\0K\0", 4) : QByteArray())
            << message;
        if (closes) {
            EXPECT_TRUE(sensor.closedByServer()) << message;
        } else {
            // A connection that stayed open must still be answered on the next login.
            sensor.send("login#Thermometer#A#3.0#1.0");
            EXPECT_EQ(sensor.reply(4), QByteArray("O\0K\0", 4)) << message;
        }
    }
    // Every sensor of the loop has gone out of scope. The server must drop them, leaving at most
    // one client.
    EXPECT_TRUE(pumpUntil([&] { return server->clients().size() <= 1; }));
}

TEST_F(SensorServerTest, OtherMessagesGetNoBytesAndTheConnectionStays) {
    Sensor sensor(port);
    sensor.send("hallo");
    ASSERT_TRUE(handled(1));
    // The 0xff byte makes the message invalid UTF-8. The server hands on its conversion error text
    // instead and sends no bytes.
    sensor.send("login#Thermometer#A#3.0#1.0\xff");
    ASSERT_TRUE(handled(2));
    EXPECT_EQ(sensor.pending(), QByteArray());
    // The 30 bytes are the 25 of the login, a NUL and "Rest". Only the text before the NUL is
    // handed on and answered.
    sensor.send(QByteArray("login#Thermometer#N#4#1.0\0Rest", 30));
    EXPECT_EQ(sensor.reply(4), QByteArray("O\0K\0", 4)); // and nothing before it
    EXPECT_EQ(messages,
              QStringList({s("hallo#127.0.0.1"), s("Fehler bei der Konvertierung von UTF-8#127.0.0.1"),
                           s("login#Thermometer#N#4#1.0#127.0.0.1")}));
}

TEST_F(SensorServerTest, ALongMessageIsSplitAt1023Bytes) {
    Sensor sensor(port);
    QByteArray message = "login#Thermometer#Lang#4#1.0#";
    // The message is padded to 1500 bytes: a 29-byte head and 1471 'x'.
    message += QByteArray(1500 - message.size(), 'x');
    sensor.send(message);
    EXPECT_EQ(sensor.reply(4), QByteArray("O\0K\0", 4));
    // The first 1023 bytes form one message, which is answered. The remaining 1500 - 1023 = 477
    // bytes arrive as a second message without a reply, so the test waits on the callback count.
    ASSERT_TRUE(handled(2));
    EXPECT_EQ(messages[0], QString::fromLatin1(message.left(1023)) + s("#127.0.0.1"));
    EXPECT_EQ(messages[1], QString(477, u'x') + s("#127.0.0.1"));
    EXPECT_EQ(sensor.pending(), QByteArray());
    // Only the first part is a login, so the device's history has one line.
    EXPECT_EQ(history(s("Lang")).count(u'\n'), 1);
}

TEST_F(SensorServerTest, FirmwareAddressIsSentAsUtf16) {
    // Firmware 1.3 is listed for the type and the sensor reports 1.2. The answer is the address in
    // UTF-16 instead of "OK", url.size() * 2 bytes long, since ü is one code unit.
    firmware->setValue(s("Thermometer"), s("Version"), s("1.3"), false);
    firmware->setValue(s("Thermometer"), s("URL"), s("http://example.invalid/Füller.bin"), false);
    Sensor sensor(port);
    sensor.send("login#Thermometer#A#4#1.2");
    const QString url = s("http://example.invalid/Füller.bin");
    EXPECT_EQ(sensor.reply(url.size() * 2), utf16(url));
    // An empty address is sent as nothing at all.
    firmware->setValue(s("Thermometer"), s("URL"), QString(), false);
    sensor.send("login#Thermometer#A#4#1.2");
    // No reply comes to wait on, so the test waits for the second message to be handled and then
    // checks that nothing arrived.
    ASSERT_TRUE(handled(2));
    EXPECT_EQ(sensor.pending(), QByteArray());
}

TEST_F(SensorServerTest, ANewConnectionFromTheSameAddressClosesTheOlderOne) {
    Sensor first(port);
    ASSERT_TRUE(pumpUntil([&] { return connections.size() == 1; }));
    Sensor second(port);
    EXPECT_TRUE(first.closedByServer());
    Sensor other(port, "127.0.0.2");
    ASSERT_TRUE(pumpUntil([&] { return connections.size() == 3; }));
    EXPECT_EQ(connections, QStringList({s("127.0.0.1"), s("127.0.0.1 erneut"), s("127.0.0.2")}));
    // The replaced connection is gone, so the server holds two clients.
    EXPECT_EQ(server->clients().size(), 2u);
    second.send("login#Thermometer#A#4#1.0");
    other.send("login#Thermometer#B#4#1.0");
    EXPECT_EQ(second.reply(4), QByteArray("O\0K\0", 4));
    EXPECT_EQ(other.reply(4), QByteArray("O\0K\0", 4));
}

TEST_F(SensorServerTest, WhenFullTheConnectionSilentLongestMakesRoom) {
    server->setMaxConnections(3);
    std::vector<std::unique_ptr<Sensor>> sensors;
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
        sensors.push_back(std::make_unique<Sensor>(port, from));
        // The clock moves 60 seconds after each connection. The sensors connect at 0, 60 and 120
        // seconds, and the clock ends at 180.
        ASSERT_TRUE(pumpUntil([&] { return server->clients().size() == sensors.size(); }));
        clock.advanceSeconds(60);
    }
    sensors[0]->send("login#Thermometer#A#4#1.0"); // heard again: no longer the quietest
    EXPECT_EQ(sensors[0]->reply(4), QByteArray("O\0K\0", 4));
    clock.advanceSeconds(60);
    // At 240 seconds sensor 0 was last heard 60 seconds ago, sensor 1 180 seconds ago and sensor 2
    // 120 seconds ago. Sensor 1 is the quietest and is closed to make room for this fourth one.
    Sensor fourth(port, "127.0.0.4");
    EXPECT_TRUE(sensors[1]->closedByServer());
    ASSERT_TRUE(pumpUntil([&] { return connections.size() == 4; }));
    EXPECT_EQ(server->clients().size(), 3u);
    for (Sensor* stays : {sensors[0].get(), sensors[2].get(), &fourth}) {
        stays->send("login#Thermometer#A#4#1.0");
        EXPECT_EQ(stays->reply(4), QByteArray("O\0K\0", 4));
    }
}

TEST_F(SensorServerTest, ConnectionsSilentLongerThanTheIdleTimeAreClosed) {
    // The idle limit is 7200 seconds, checked every period of 1.
    server->setIdleSeconds(2 * 3600);
    server->setIdleCheckPeriod(1);
    Sensor talking(port, "127.0.0.1");
    Sensor silent(port, "127.0.0.2");
    ASSERT_TRUE(pumpUntil([&] { return server->clients().size() == 2; }));
    clock.advanceSeconds(2 * 3600 - 1);
    talking.send("login#Thermometer#A#4#1.0");
    EXPECT_EQ(talking.reply(4), QByteArray("O\0K\0", 4));
    // At 7199 seconds both connections are within the limit, and the talking one has just been
    // heard.
    EXPECT_EQ(server->clients().size(), 2u); // silent just under two hours: still open
    // At 7201 seconds the silent connection exceeds 7200 and is closed. The talking one was silent
    // for only 2 seconds.
    clock.advanceSeconds(2);
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_EQ(server->clients().size(), 1u);
    talking.send("login#Thermometer#A#4#1.0");
    EXPECT_EQ(talking.reply(4), QByteArray("O\0K\0", 4));
}

TEST_F(SensorServerTest, PeersOutsideTheAllowedNetworksAreRefused) {
    QStringList refused;
    server->setPeerFilter(sensors::PeerFilter::onlyNetworks(s("127.0.0.2/32")),
                          [&](const QString& peer) { refused.append(peer); });
    Sensor stranger(port);
    EXPECT_TRUE(stranger.closedByServer());
    EXPECT_EQ(refused, QStringList({s("127.0.0.1")}));
    Sensor allowed(port, "127.0.0.2");
    allowed.send("login#Thermometer#A#4#1.0");
    EXPECT_EQ(allowed.reply(4), QByteArray("O\0K\0", 4));
    EXPECT_EQ(connections, QStringList({s("127.0.0.2")}));
}

TEST_F(SensorServerTest, APortInUseIsReportedAndTheNextTryListens) {
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
    const quint16 taken = blocker.serverPort();
    // The blocker holds the port, so listening fails and the prompter shows "Create error". Once
    // the blocker closes, the next ensureListening binds the same port.
    sensors::EasySocket second(taken, {}, {});
    EXPECT_FALSE(second.ensureListening());
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(prompter.texts(), QStringList({s("Create error")}));
    blocker.close();
    EXPECT_TRUE(second.ensureListening());
    EXPECT_EQ(second.listeningPort(), taken);

    // After stopServer the fixture's port no longer accepts connections.
    server->stopServer();
    EXPECT_FALSE(server->isListening());
    Sensor late(port);
    EXPECT_FALSE(late.connected());
}

// A handler that runs the event loop before it answers (as a message box would): other sensors are
// served meanwhile, and a connection dropped during it gets nothing when the handler returns.
TEST_F(SensorServerTest, ReadingsArriveWhileAReadingIsStillBeingHandled) {
    // A minimum of 2 for device K: the reading of 1 sent below makes the readings call askReason.
    setDeviceValue(s("K.dat-MIN"), s("2"));
    Sensor cold(port, "127.0.0.3");
    Sensor other(port, "127.0.0.4");
    QByteArray otherReply;
    std::unique_ptr<Sensor> again;
    int held = 0;
    // The readings are replaced with ones whose askReason runs the event loop while it holds K's
    // message. The server callback reaches `readings` through `this`, so it uses the new object.
    readings = sensors::SensorReadings(
        readings.dataFolder(), [this] { return prefs; }, [this] { return firmware; },
        [&] {
            // A copy of the fixture's surface, with only askReason replaced.
            sensors::SensorSurface surface = this->surface();
            surface.askReason = [&](const QString&, bool) -> std::optional<QString> {
                ++held;
                EXPECT_TRUE(pumpUntil(
                    [&] {
                        // Another sensor is answered, and the held sensor
                        // reconnects, dropping its first connection.
                        if (otherReply.isEmpty()) {
                            other.send("login#Thermometer#B#4#1.0");
                            otherReply = other.reply(4);
                            again = std::make_unique<Sensor>(port, "127.0.0.3");
                        }
                        // Waits for B's reading to be stored and for the third connection: cold,
                        // other and the reconnect.
                        return history(s("B")).count(u'\n') == 1 && connections.size() == 3;
                    },
                    10000));
                // The returned reason ends up as field 3 of K's history line.
                return s("Tür offen");
            };
            return surface;
        }());
    cold.send("login#Thermometer#K#1#1.0");
    EXPECT_TRUE(cold.closedByServer());
    ASSERT_TRUE(pumpUntil([&] { return history(s("K")).count(u'\n') == 1; }));
    EXPECT_EQ(held, 1);
    EXPECT_EQ(otherReply, QByteArray("O\0K\0", 4));
    EXPECT_EQ(sensors::field(history(s("K")), 3), s("Tür offen"));
    // The connection was already closed, so no bytes reach the old socket when the handler
    // returns.
    EXPECT_EQ(cold.pending(), QByteArray()); // its connection was gone before the answer
    // The clients left are `other` and the reconnect `again`.
    EXPECT_EQ(server->clients().size(), 2u);
}
