#pragma once
#include "support/TempDir.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

// A CUPS server of the test's own (its own configuration, spool and socket, nothing of the system's
// CUPS is touched) with a CUPS-PDF printer as its default. The printer's PPD is CUPS-PDF's own with
// one paper added and made the default, so a test sees what a job without a dialog gets on it.
// The process must set CUPS_SERVER before anything asks CUPS: libcups keeps the first server.
class CupsPeer {
public:
    // What stops the peer from running here; empty when it runs.
    QString start(const QString& paperName, int widthPt, int heightPt, int marginPt) {
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        for (const QString& needed : {QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("/usr/sbin/lpadmin"),
                                      QStringLiteral("/usr/lib/cups/backend/cups-pdf"), ppd})
            if (!QFileInfo::exists(needed))
                return needed + QStringLiteral(" is missing (packages cups and printer-driver-cups-pdf)");
        if (::geteuid() != 0)
            return QStringLiteral("CUPS-PDF writes its files only when cupsd runs as root");
        const QString root = m_dir.path();
        // Filters run as the "lp" account and read the spooled job.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        for (const char* folder : {"conf/ppd", "spool/tmp", "cache", "run", "log", "home"})
            QDir().mkpath(m_dir.file(QString::fromLatin1(folder)));
        QFile::setPermissions(m_dir.file(QStringLiteral("spool")), QFile::permissions(root));
        m_socket = m_dir.file(QStringLiteral("run/cups.sock"));
        m_dir.write(QStringLiteral("conf/cupsd.conf"),
                    QStringLiteral("Listen %1\nWebInterface No\nBrowsing Off\nLogLevel warn\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                        .arg(m_socket)
                        .toUtf8());
        m_dir.write(QStringLiteral("conf/cups-files.conf"),
                    QStringLiteral("ServerRoot %1conf\nRequestRoot %1spool\nTempDir %1spool/tmp\n"
                                   "CacheDir %1cache\nStateDir %1run\nErrorLog %1log/error_log\n"
                                   "AccessLog %1log/access_log\nPageLog %1log/page_log\n"
                                   "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                        .arg(root)
                        .toUtf8());
        m_dir.write(QStringLiteral("printer.ppd"), withDefaultPaper(ppd, paperName, widthPt, heightPt, marginPt));

        m_cupsd = std::make_unique<QProcess>();
        m_cupsd->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cupsd->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd->start(QStringLiteral("/usr/sbin/cupsd"),
                       {QStringLiteral("-f"), QStringLiteral("-c"), m_dir.file(QStringLiteral("conf/cupsd.conf")),
                        QStringLiteral("-s"), m_dir.file(QStringLiteral("conf/cups-files.conf"))});
        if (!m_cupsd->waitForStarted())
            return QStringLiteral("cupsd does not start");
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(m_socket) && !deadline.hasExpired())
            QThread::msleep(50);
        if (!QFileInfo::exists(m_socket))
            return QStringLiteral("cupsd made no socket: ") + QString::fromUtf8(m_dir.read(QStringLiteral("log/error_log")));
        qputenv("CUPS_SERVER", m_socket.toUtf8());
        // The user's own default printer (~/.cups/lpoptions, as "lpoptions -d" writes it) is unknown
        // to this server: the test printer is named as the default, and no user file is read.
        m_home = qgetenv("HOME");
        qputenv("PRINTER", kPrinter.toUtf8());
        qputenv("LPDEST", kPrinter.toUtf8());
        qputenv("HOME", QFile::encodeName(m_dir.file(QStringLiteral("home"))));
        // CUPS-PDF's own renderer loses the text of the page; pdftocairo keeps it readable.
        if (!lpadmin({QStringLiteral("-p"), kPrinter, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                      QStringLiteral("-P"), m_dir.file(QStringLiteral("printer.ppd")), QStringLiteral("-E"),
                      QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")}) ||
            !lpadmin({QStringLiteral("-d"), kPrinter}))
            return QStringLiteral("lpadmin could not set up the printer");
        m_since = QDateTime::currentDateTime().addSecs(-1);
        return {};
    }

    ~CupsPeer() {
        if (!m_home.isNull()) {
            qputenv("HOME", m_home);
            qunsetenv("PRINTER");
            qunsetenv("LPDEST");
        }
        if (m_cupsd && m_cupsd->state() != QProcess::NotRunning) {
            m_cupsd->terminate();
            if (!m_cupsd->waitForFinished(5000))
                m_cupsd->kill();
        }
        for (const QString& file : m_taken)
            QFile::remove(file);
    }

    // The next PDF that CUPS-PDF writes for this peer's jobs; empty when none comes within a minute.
    QString waitForPdf() {
        const QString folder = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_dir) + QStringLiteral("/PDF");
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                const QString path = file.absoluteFilePath();
                if (file.lastModified() >= m_since && !m_taken.contains(path) && finished(path)) {
                    m_taken.append(path);
                    return path;
                }
            }
            QThread::msleep(100);
        }
        return {};
    }

    static inline const QString kPrinter = QStringLiteral("MehloraTest");

private:
    QByteArray m_home;
    static bool lpadmin(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("/usr/sbin/lpadmin"), arguments);
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }

    // CUPS-PDF writes in place: the file is done when it ends with the trailer.
    static bool finished(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
            return false;
        file.seek(file.size() - 16);
        return file.readAll().contains("%%EOF");
    }

    // The PPD with one more paper, which becomes its default page size, region and area.
    static QByteArray withDefaultPaper(const QString& ppd, const QString& name, int widthPt, int heightPt,
                                       int marginPt) {
        QFile file(ppd);
        file.open(QIODevice::ReadOnly);
        QString text = QString::fromLatin1(file.readAll());
        const QString size = QStringLiteral("%1 %2").arg(widthPt).arg(heightPt);
        const QString device = QStringLiteral("\"<</PageSize[%1]/ImagingBBox null>>setpagedevice\"").arg(size);
        const QString area = QStringLiteral("\"%1 0 %2 %3\"").arg(marginPt).arg(widthPt - marginPt).arg(heightPt);
        const std::pair<const char*, QString> keywords[] = {{"PageSize", device},
                                                            {"PageRegion", device},
                                                            {"ImageableArea", area},
                                                            {"PaperDimension", u'"' + size + u'"'}};
        for (const auto& [keyword, value] : keywords) {
            const QString key = QString::fromLatin1(keyword);
            text.replace(QRegularExpression(QStringLiteral("^\\*Default%1: .*$").arg(key),
                                            QRegularExpression::MultilineOption),
                         QStringLiteral("*Default%1: %2").arg(key, name));
            text.replace(QRegularExpression(QStringLiteral("^(\\*%1 A4/A4: .*)$").arg(key),
                                            QRegularExpression::MultilineOption),
                         QStringLiteral("\\1\n*%1 %2/%2: %3").arg(key, name, value));
        }
        return text.toLatin1();
    }

    TempDir m_dir;
    QString m_socket;
    std::unique_ptr<QProcess> m_cupsd;
    QDateTime m_since;
    QStringList m_taken;
};
