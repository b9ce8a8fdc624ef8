/*
 * Turns alarm events into the subject and plain-text body of a notice mail, and wraps such a text
 * into a complete mail message. alarmText picks the subject and wording by the kind of event,
 * marks repeats and puts the workspace in front. composeMessage then adds the Date, From, To,
 * Subject and Message-ID headers, encodes a subject outside printable ASCII as UTF-8 encoded
 * words, and sends the body as 8-bit UTF-8 with CRLF line ends.
 */
#include "monitoring/AlarmMail.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

namespace monitoring {

namespace {
// Fixed notation with one decimal in every mail: -18 gives "-18.0".
QString number(double value) { return QString::number(value, 'f', 1); }

// A limit that is not set shows as a dash.
QString limitsLine(const DeviceLimits& limits) {
    return QStringLiteral("Grenzen: MIN ") + (limits.lower ? number(*limits.lower) : QStringLiteral("–")) +
           QStringLiteral(", MAX ") + (limits.upper ? number(*limits.upper) : QStringLiteral("–"));
}

QString when(const QDateTime& time) { return time.toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

// A header value outside ASCII as one encoded word per chunk, so no header line grows too long.
QByteArray headerText(const QString& text) {
    // Only printable ASCII from space to '~' passes as it is; a control character forces the
    // encoding too.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 0x7E || c.unicode() < 0x20)
            ascii = false;
    if (ascii)
        return text.toLatin1();
    QByteArrayList words;
    QString chunk;
    for (QChar c : text) {
        chunk += c;
        // A chunk closes once its UTF-8 reaches 39 bytes: 39 bytes become 52 Base64 characters, 64
        // with "=?UTF-8?B?" and "?=" around them. A chunk never ends on a high surrogate, so a
        // character outside the BMP stays whole.
        if (chunk.toUtf8().size() >= 39 && !c.isHighSurrogate()) {
            words.append("=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=");
            chunk.clear();
        }
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=");
    // Each encoded word goes on a line of its own; the CRLF and space fold the header.
    return words.join("\r\n ");
}

// Line breaks in a header value would start a header of their own.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}
} // namespace

MailText alarmText(const AlarmEvent& e, const QString& workspace) {
    const QString since = e.since.toString(QStringLiteral("HH:mm"));
    QString subject;
    QString what;
    switch (e.kind) {
    case AlarmKind::Above:
        // A limit that is not set shows as 0.0 in the subject.
        subject = e.device + QStringLiteral(": ") + number(e.value) + QStringLiteral(" °C über MAX ") +
                  number(e.limits.upper.value_or(0)) + QStringLiteral(" seit ") + since;
        what = QStringLiteral("Die Temperatur liegt über der oberen Grenze.");
        break;
    case AlarmKind::Below:
        subject = e.device + QStringLiteral(": ") + number(e.value) + QStringLiteral(" °C unter MIN ") +
                  number(e.limits.lower.value_or(0)) + QStringLiteral(" seit ") + since;
        what = QStringLiteral("Die Temperatur liegt unter der unteren Grenze.");
        break;
    case AlarmKind::Silent:
        subject = e.device + QStringLiteral(": keine Messung seit ") + since;
        what = QStringLiteral("Der Sensor meldet sich nicht mehr (Sensor, Strom oder Netzwerk ausgefallen).");
        break;
    case AlarmKind::AllClear:
        subject = QStringLiteral("Entwarnung ") + e.device + QStringLiteral(": ") + number(e.value) +
                  QStringLiteral(" °C seit ") + since;
        what = QStringLiteral("Der Sensor meldet wieder Werte innerhalb der Grenzen.");
        break;
    case AlarmKind::NoBroker:
        subject = QStringLiteral("keine Verbindung zum Broker seit ") + since;
        what = QStringLiteral(
            "Mehlora erreicht den MQTT-Broker nicht: Messwerte der Funk-Sensoren kommen nicht an.");
        break;
    case AlarmKind::BrokerBack:
        subject = QStringLiteral("Entwarnung: Verbindung zum Broker seit ") + since;
        what = QStringLiteral("Mehlora erreicht den MQTT-Broker wieder.");
        break;
    }
    // A repeat keeps the first mail's subject behind "Weiterhin: ", and the workspace goes in
    // front of both.
    if (e.repeated)
        subject = QStringLiteral("Weiterhin: ") + subject;
    subject = QStringLiteral("[") + workspace + QStringLiteral("] ") + subject;

    QStringList body;
    body << QStringLiteral("Mehlora Temperaturüberwachung, Arbeitsbereich \"") + workspace + u'"' << QString()
         << what << QString();
    // The broker events name the broker in `device` and show no value or limits, so their body
    // ends here.
    if (e.kind == AlarmKind::NoBroker || e.kind == AlarmKind::BrokerBack) {
        body << QStringLiteral("Broker: ") + e.device
             << (e.kind == AlarmKind::NoBroker ? QStringLiteral("Keine Verbindung seit: ")
                                               : QStringLiteral("Wieder verbunden seit: ")) +
                    when(e.since);
        if (e.repeated)
            body << QString()
                 << QStringLiteral("Diese Meldung wird wiederholt, solange der Zustand besteht.");
        return {subject, body.join(u'\n')};
    }
    body << QStringLiteral("Gerät: ") + e.device;
    // The last value is left out only for a silent device whose value is 0 and which has no limit
    // set.
    if (e.kind != AlarmKind::Silent || e.value != 0 || e.limits.lower || e.limits.upper)
        body << QStringLiteral("Letzter Wert: ") + number(e.value) + QStringLiteral(" °C");
    body << limitsLine(e.limits);
    body << (e.kind == AlarmKind::Silent     ? QStringLiteral("Letzte Messung: ")
             : e.kind == AlarmKind::AllClear ? QStringLiteral("Wieder im Bereich seit: ")
                                             : QStringLiteral("Abweichung seit: ")) +
                when(e.since);
    if (e.repeated)
        body << QString() << QStringLiteral("Diese Meldung wird wiederholt, solange der Zustand besteht.");
    return {subject, body.join(u'\n')};
}

MailText testMailText(const QString& workspace, const QDateTime& now) {
    return {QStringLiteral("[") + workspace + QStringLiteral("] Mehlora Test-Mail"),
            QStringLiteral("Diese Test-Mail der Mehlora Temperaturüberwachung wurde am ") + when(now) +
                QStringLiteral(" gesendet.\nAlarme erreichen diese Adresse.")};
}

QByteArray composeMessage(const QString& from, const QStringList& to, const MailText& text,
                          const QDateTime& date) {
    QByteArray mail;
    // Day and month names come from the C locale in English; the offset name loses "UTC" and ':',
    // so "UTC+01:00" becomes "+0100".
    const QString dateText =
        QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) +
        date.timeZone().displayName(date, QTimeZone::OffsetName).remove(QStringLiteral("UTC")).remove(u':');
    mail += "Date: " + dateText.toLatin1() + "\r\n";
    mail += "From: <" + oneLine(from).toUtf8() + ">\r\n";
    QByteArrayList receivers;
    for (const QString& address : to)
        receivers.append('<' + oneLine(address).toUtf8() + '>');
    mail += "To: " + receivers.join(", ") + "\r\n";
    mail += "Subject: " + headerText(oneLine(text.subject)) + "\r\n";
    // The part after the '@'; with no '@' the whole sender address is taken, and only an empty
    // remainder falls back to "mehlora".
    const QString domain = from.mid(from.indexOf(u'@') + 1);
    // The milliseconds of the date plus 64 random bits in base 36 keep two mails of the same
    // millisecond apart.
    mail += "Message-ID: <" + QByteArray::number(date.toMSecsSinceEpoch()) + '.' +
            QByteArray::number(QRandomGenerator::system()->generate64(), 36) + "@" +
            oneLine(domain.isEmpty() ? QStringLiteral("mehlora") : domain).toUtf8() + ">\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    QByteArray body = text.body.toUtf8();
    // CRLF pairs are first reduced to LF so the next replace does not double their CR; every line
    // then ends in CRLF.
    body.replace("\r\n", "\n");
    body.replace('\n', "\r\n");
    mail += body + "\r\n";
    return mail;
}

} // namespace monitoring
