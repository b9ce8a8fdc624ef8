// Lays out the example bakery workspace in a program folder and draws its recipe pictures.
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "platform/Paths.h"
#include "users/PasswordFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// kCrust is the default bun colour, kCrumb paints the score line across each bun, and kBoard is
// the lower stop of the background gradient.
const QColor kCrust(176, 104, 40);
const QColor kCrumb(236, 196, 130);
const QColor kBoard(222, 206, 178);

// Fills a vertical gradient from pale cream to kBoard, then draws slanted board lines over the
// bottom 28 percent; for the 400 px image they start at int(400 * 0.72) = 288 and repeat every 18
// px, giving 7 lines (288 to 396), each dropping 6 px across the width.
void background(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(250, 244, 232));
    g.setColorAt(1, kBoard);
    p.fillRect(r, g);
    p.setPen(QPen(QColor(200, 180, 150), 2));
    for (int y = int(r.height() * 0.72); y < r.height(); y += 18)
        p.drawLine(QPointF(0, y), QPointF(r.width(), y + 6));
}

void bun(QPainter& p, QPointF c, double w, double h, QColor crust) {
    // The gradient centre sits up and to the left of the bun's centre, so the lightest part falls
    // on its upper left; a radius of 0.7w keeps the darker stop near the rim.
    QRadialGradient g(c - QPointF(w * 0.15, h * 0.25), w * 0.7);
    g.setColorAt(0, crust.lighter(150));
    g.setColorAt(1, crust.darker(130));
    p.setBrush(g);
    p.setPen(QPen(crust.darker(170), 2));
    p.drawEllipse(c, w / 2, h / 2);
    p.setPen(QPen(kCrumb, 5, Qt::SolidLine, Qt::RoundCap));
    // Both ends share y = c.y - 0.05h, so the score is one horizontal stroke, half the bun's
    // width, slightly above centre.
    p.drawLine(c - QPointF(w * 0.25, h * 0.05), c + QPointF(w * 0.25, -h * 0.05));
}

// One path of four cubic segments runs from the lower left up round the left loop, down to a
// crossing at (0, 0.1s), then up round the right loop to the lower right; stroking it wide and
// dark and then narrower and lighter leaves a dark edge on both sides.
void pretzel(QPainter& p, QPointF c, double s) {
    QPainterPath path;
    path.moveTo(c + QPointF(-0.1 * s, 0.35 * s));
    path.cubicTo(c + QPointF(-0.9 * s, 0.2 * s), c + QPointF(-0.8 * s, -0.6 * s),
                 c + QPointF(-0.2 * s, -0.45 * s));
    path.cubicTo(c + QPointF(0.1 * s, -0.35 * s), c + QPointF(0.1 * s, 0.0), c + QPointF(0.0, 0.1 * s));
    path.cubicTo(c + QPointF(-0.1 * s, 0.0), c + QPointF(-0.1 * s, -0.35 * s),
                 c + QPointF(0.2 * s, -0.45 * s));
    path.cubicTo(c + QPointF(0.8 * s, -0.6 * s), c + QPointF(0.9 * s, 0.2 * s),
                 c + QPointF(0.1 * s, 0.35 * s));
    // The brush is cleared so the closed-looking loops are not filled in.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(95, 50, 20), s * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(QPen(QColor(150, 85, 35), s * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Fourteen 3 px salt dots at fixed positions from i * 37 % 100 and i * 53 % 70, inside a 1.2s
    // by 0.7s box; for s = 300 and i = 1 the dot sits at (-46.8, 24) from the centre.
    for (int i = 0; i < 14; ++i)
        p.drawEllipse(
            c + QPointF(-0.6 * s + (i * 37 % 100) / 100.0 * 1.2 * s, -0.45 * s + (i * 53 % 70) / 100.0 * s),
            3, 3);
}

void loaf(QPainter& p, QPointF c, double w, double h) {
    QPainterPath path;
    // A corner radius of half the height turns both ends into full semicircles.
    path.addRoundedRect(QRectF(c.x() - w / 2, c.y() - h / 2, w, h), h * 0.5, h * 0.5);
    QLinearGradient g(c - QPointF(0, h / 2), c + QPointF(0, h / 2));
    g.setColorAt(0, QColor(120, 70, 35));
    g.setColorAt(1, QColor(70, 40, 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(50, 28, 12), 2));
    p.drawPath(path);
    p.setPen(QPen(QColor(225, 215, 200), 3));
    // Five slanted cuts 0.15w apart, each tilting 0.1w over 60 percent of the height; with w = 420
    // they are 63 px apart.
    for (int i = -2; i <= 2; ++i)
        p.drawLine(c + QPointF(i * w * 0.15 - w * 0.05, -h * 0.3),
                   c + QPointF(i * w * 0.15 + w * 0.05, h * 0.3));
}

void braid(QPainter& p, QPointF c, double w) {
    // Five buns from -0.4w to +0.4w in 0.2w steps; each is 0.26w wide, so neighbours overlap, and
    // even i sit 0.04w lower while odd i sit 0.04w higher. For w = 480 the centres are 96 px apart
    // and each bun is 124.8 px wide.
    for (int i = 0; i < 5; ++i)
        bun(p, c + QPointF(-w * 0.4 + i * w * 0.2, (i % 2 ? -1 : 1) * w * 0.04), w * 0.26, w * 0.2,
            QColor(200, 130, 45));
}

void tart(QPainter& p, QPointF c, double r) {
    p.setBrush(QColor(190, 120, 60));
    p.setPen(QPen(QColor(120, 70, 30), 3));
    // Ellipses flattened to 0.45 of the radius give the tart a tilted look; the filling keeps the
    // 3 px rim pen.
    p.drawEllipse(c, r, r * 0.45);
    p.setBrush(QColor(150, 20, 40));
    p.drawEllipse(c, r * 0.85, r * 0.36);
    p.setPen(QPen(QColor(205, 140, 70), r * 0.07));
    // Seven pairs of crossing strips make the lattice, spaced 0.22r, each sloping 0.4r across the
    // filling's height.
    for (int i = -3; i <= 3; ++i) {
        p.drawLine(c + QPointF(i * r * 0.22 - r * 0.2, -r * 0.33),
                   c + QPointF(i * r * 0.22 + r * 0.2, r * 0.33));
        p.drawLine(c + QPointF(i * r * 0.22 + r * 0.2, -r * 0.33),
                   c + QPointF(i * r * 0.22 - r * 0.2, r * 0.33));
    }
}

void cream(QPainter& p, QPointF c, double r) {
    p.setBrush(QColor(240, 240, 245));
    p.setPen(QPen(QColor(150, 150, 160), 3));
    // Qt angles are in sixteenths of a degree, so this starts at 180 degrees and sweeps 180
    // degrees, leaving the lower half of the ellipse as a bowl.
    p.drawChord(QRectF(c.x() - r, c.y() - r * 0.6, 2 * r, 1.6 * r), 180 * 16, 180 * 16);
    p.setBrush(QColor(250, 222, 120));
    p.setPen(QPen(QColor(215, 180, 80), 2));
    p.drawEllipse(c + QPointF(0, r * 0.2), r * 0.95, r * 0.3);
    p.setBrush(QColor(60, 35, 20));
    p.setPen(Qt::NoPen);
    // A thin dark bar lying on the cream's surface, which is centred 0.2r below c.
    p.drawRoundedRect(QRectF(c.x() - r * 0.5, c.y() + r * 0.1, r * 0.9, r * 0.06), 3, 3);
}

// The first keyword found wins, checked in the order below and ignoring case, so a name holding
// both "Brezel" and "Roggen" gets the pretzel; a name matching none gets three buns at x 170, 320
// and 470, the middle one 30 px lower.
QImage picture(const QString& recipe) {
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    background(p, image.rect());
    const QPointF c(320, 200);
    if (recipe.contains(QStringLiteral("Brezel"), Qt::CaseInsensitive))
        pretzel(p, c, 300);
    else if (recipe.contains(QStringLiteral("Roggen"), Qt::CaseInsensitive))
        loaf(p, c, 420, 200);
    else if (recipe.contains(QStringLiteral("zopf"), Qt::CaseInsensitive))
        braid(p, c, 480);
    else if (recipe.contains(QStringLiteral("Torte"), Qt::CaseInsensitive) ||
             recipe.contains(QStringLiteral("Mürbe"), Qt::CaseInsensitive))
        tart(p, c, 230);
    else if (recipe.contains(QStringLiteral("creme"), Qt::CaseInsensitive))
        cream(p, c, 200);
    else
        for (int i = 0; i < 3; ++i)
            bun(p, QPointF(170 + i * 150, 210 + (i % 2) * 30), 150, 110, kCrust);
    // The caption is drawn last so it lies over any drawing, centred in the strip from y 340 to
    // 390.
    p.setPen(QColor(90, 60, 30));
    QFont font(QStringLiteral("Liberation Sans"), 22, QFont::Bold);
    p.setFont(font);
    p.drawText(QRectF(0, 340, 640, 50), Qt::AlignCenter, recipe);
    return image;
}

// Copies every file under from, recursively, by cutting from.size() characters off each found path
// and putting to in front; for from "ex/" and found "ex/KW-Rezepte/a.mlr" the target is to +
// "KW-Rezepte/a.mlr". Empty folders are not copied.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(paths::folderOf(target));
        // QFile::copy does not overwrite, so an existing target is removed first.
        QFile::remove(target);
        // The copy comes before && so it still runs after an earlier failure; ok only records that
        // something failed.
        ok = QFile::copy(source, target) && ok;
    }
    return ok;
}

} // namespace

// A fresh password for the demo user at every call: only its hash is kept, so the launch script
// can always print one that works.
QString resetDemoUser(const QString& program, const QString& name) {
    // Ten characters from this set; bounded(sizeof - 1) excludes the terminating null, so only the
    // 55 visible characters can be drawn.
    static const char letters[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    std::vector<pwliste> list = users::readPasswordFile(program);
    // Removing every entry with this name before appending one leaves exactly one entry for the
    // demo user however often this runs.
    std::erase_if(list, [&](const pwliste& entry) { return entry.userName == name; });
    list.push_back({users::hashPassword(password), name});
    // An empty hash or a failed write both return an empty string, which main treats as failure.
    if (list.back().passwordKey.isEmpty() ||
        !users::writePasswordFile(program + users::kPasswordFileName, list))
        return {};
    return password;
}

// Declared here because main calls it before its definition.
bool layOut(const QString& examples, const QString& program);

namespace {
// A month of readings every 15 minutes for a cold room and a freezer, the last full month before
// today, so that "/HACCP" has something to report: one door left open in the cold room, with the
// reason typed at the alarm.
bool sensorHistory(const QString& program, SSaveIni& prefs) {
    const QDate today = QDate::currentDate();
    // The first of the current month minus one month; in January addMonths rolls back to December
    // of the previous year.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QString folder = program + QStringLiteral("Serverdaten/");
    if (!QDir().mkpath(folder))
        return false;
    struct Device {
        QString name;
        double base;
        QString min, max;
    };
    const Device devices[] = {{QStringLiteral("Kühlraum"), 4.0, QStringLiteral("2.0"), QStringLiteral("7.0")},
                              {QStringLiteral("Tiefkühler"), -21.0, QStringLiteral("-25.0"), QStringLiteral("-18.0")}};
    for (const Device& device : devices) {
        QByteArray history;
        QString last;
        // One reading every 15 minutes gives 96 per day while day stays in first's month, so a
        // 30-day month yields 2880 lines per device.
        for (QDate day = first; day.month() == first.month(); day = day.addDays(1))
            for (int minute = 0; minute < 24 * 60; minute += 15) {
                // (day * 7 + slot) % 9 - 4 runs from -4 to 4, so readings swing by up to 0.8
                // around base; on day 1 at 00:00 it is 7 - 4 = 3, giving 4.6 for the cold room.
                double value = device.base + ((day.day() * 7 + minute / 15) % 9 - 4) * 0.2;
                QString reason;
                // Only the device with a positive base, on day 12, for the slots at 10:00, 10:15
                // and 10:30.
                const bool doorOpen = device.base > 0 && day.day() == 12 && minute >= 10 * 60 && minute < 10 * 60 + 45;
                if (doorOpen) {
                    // Integer division gives 0, 1 and 2, so the readings are 8.5, 8.9 and 9.3,
                    // above the stored maximum of 7.0; only the two later slots carry a reason.
                    value = 8.5 + (minute - 10 * 60) / 15 * 0.4;
                    if (minute > 10 * 60)
                        reason = QStringLiteral("Tür beim Einräumen offen");
                }
                // Fields are joined by '#': date, time, reason, an empty field, fixed text, the
                // device name, the value with one decimal, then fixed fields; last keeps the final
                // line for the -LAST key.
                last = QStringLiteral("%1#%2#%3##login#Thermometer#%4#%5#1.2#192.168.0.31")
                           .arg(day.toString(QStringLiteral("dd.MM.yyyy")),
                                QTime(0, 0).addSecs(minute * 60).toString(QStringLiteral("HH:mm")), reason,
                                device.name, QString::number(value, 'f', 1));
                history += last.toUtf8() + '\n';
            }
        QFile file(folder + device.name + QStringLiteral(".dat"));
        // A short write counts as failure; returning here leaves any earlier device's file and
        // prefs values in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(history) != history.size())
            return false;
        const QString key = device.name + QStringLiteral(".dat");
        // Keys are the file name plus a suffix, set only after that device's file is written.
        prefs.setValue(prefs::kSectionDevices, key + QStringLiteral("-MIN"), device.min, false);
        prefs.setValue(prefs::kSectionDevices, key + QStringLiteral("-MAX"), device.max, false);
        prefs.setValue(prefs::kSectionDevices, key + QStringLiteral("-LAST"), last, false);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before the application object is built, so the tool runs without
    // a display while QPainter can still draw text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: mehlora-example <Beispielordner> <Programmordner>\n");
        // Exit code 2 means wrong arguments and 1 means a failed step.
        return 2;
    }
    // A trailing slash lets later code append names directly and gives copyTree matching prefixes.
    const QString examples = paths::withTrailingSlash(QString::fromLocal8Bit(argv[1]));
    const QString program = paths::withTrailingSlash(QString::fromLocal8Bit(argv[2]));
    const QString demoUser = QStringLiteral("Bäckermeister");
    // An existing KW-Rezepte folder means the workspace is already laid out, so a rerun only
    // renews the password.
    if (!QFileInfo::exists(program + QStringLiteral("KW-Rezepte")) && !layOut(examples, program))
        return 1;
    const QString password = resetDemoUser(program, demoUser);
    if (password.isEmpty()) {
        std::fprintf(stderr, "Der Demo-Benutzer konnte nicht angelegt werden.\n");
        return 1;
    }
    std::printf("Demo-Benutzer für /EDIT: %s, Passwort: %s\n", qPrintable(demoUser), qPrintable(password));
    return 0;
}

// Copies first so the recipe files exist to be drawn, then writes one picture beside each .mlr;
// for "KW-Rezepte/Zopf.mlr" chopped(4) drops ".mlr", the caption is "Zopf" and the file is
// "KW-Rezepte/Zopf.jpg", at JPEG quality 85.
bool layOut(const QString& examples, const QString& program) {
    if (!copyTree(examples, program)) {
        std::fprintf(stderr, "Beispiele konnten nicht kopiert werden.\n");
        return false;
    }
    QDirIterator it(program + QStringLiteral("KW-Rezepte"), {QStringLiteral("*.mlr")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString recipe = it.next();
        picture(QFileInfo(recipe).completeBaseName())
            .save(recipe.chopped(4) + QStringLiteral(".jpg"), "JPG", 85);
    }
    // This name matches none of picture's keywords, so the logo shows the three buns.
    picture(QStringLiteral("Mehlora")).save(program + QStringLiteral("Logo.jpg"), "JPG", 85);

    SSaveIni prefs(program + prefs::kFileName);
    // Loads existing values first, so only the keys set below change.
    prefs.load();
    prefs.setValue(prefs::kCurrentWorkspace.section, prefs::kCurrentWorkspace.key,
                   QStringLiteral("Backstube"), false);
    prefs.setIntValue(prefs::kFontSize.section, prefs::kFontSize.key, 0, false);
    prefs.setIntValue(prefs::kFullScreen.section, prefs::kFullScreen.key, 0, false);
    prefs.setIntValue(prefs::kAutoStart.section, prefs::kAutoStart.key, 0, false);
    prefs.setIntValue(prefs::kServerStart.section, prefs::kServerStart.key, 0, false);
    prefs.setIntValue(prefs::kServerPort.section, prefs::kServerPort.key, 8080, false);
    // Sensor data writes into the same prefs before the single save; its failure only warns, while
    // a failed save fails the whole layout.
    if (!sensorHistory(program, prefs))
        std::fprintf(stderr, "Sensordaten konnten nicht angelegt werden.\n");
    if (!prefs.save()) {
        std::fprintf(stderr, "Prefs.ini konnte nicht geschrieben werden.\n");
        return false;
    }
    std::printf("Beispiel-Arbeitsbereiche angelegt in %s\n", qPrintable(program));
    return true;
}
