/*
 * Copies or clears folder trees with std::filesystem and runs the timed sensor-data backup on top
 * of them. folderContentOperation checks its roots with realFolderCode and overlaps, then walks
 * them with clearFolder or copyFolder. Those two share one Walk, which keeps the first errno and
 * polls the abort callback between entries. backupSensorData checks the hour, the backup folder,
 * the source and the overlap, creates the target's last folder if needed, clears it and copies the
 * source in, logging each failure. SensorBackupRunner runs backupSensorData on a pool thread, with
 * an atomic flag as the abort callback.
 */
#include "backup/SensorBackup.h"

#include "platform/Clock.h"
#include "platform/NativePaths.h"
#include "platform/Paths.h"
#include "sensors/HistoryFile.h"
#include "sensors/SensorKeys.h"
#include "users/Workspaces.h"

#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace sensorbackup {

namespace fs = std::filesystem;

namespace {

// The path's bytes without trailing "/": with one, the system would look through a link.
fs::path nativePath(const QString& path) {
    // Only trailing slashes go and at least one byte stays, so "/" keeps its meaning while
    // "/srv/data//" becomes "/srv/data".
    QByteArray bytes = nativepaths::toBytes(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return fs::path(bytes.toStdString());
}

// One operation's walk: the first failure is kept, the rest of the entries are still tried.
class Walk {
public:
    // The callback is held by reference, so it has to outlive the walk; here it is
    // folderContentOperation's parameter, and the Walk lives only within that call.
    explicit Walk(const std::function<bool()>& aborted) : m_aborted(aborted) {}

    bool stopped() {
        // Once the callback has said stop, the answer sticks and the callback is not asked again.
        if (!m_stopped && m_aborted && m_aborted())
            m_stopped = true;
        return m_stopped;
    }
    void fail(int code) {
        if (m_first == 0)
            m_first = code != 0 ? code : EIO;
    }
    void fail(const std::error_code& error) { fail(error.value()); }
    // An abort outweighs any earlier failure, so a stopped walk reports kAborted (-2) rather than
    // its first errno.
    int result() const { return m_stopped ? kAborted : m_first; }

    // The entries of a folder, listed before any of them is touched.
    std::vector<fs::path> entriesOf(const fs::path& folder) {
        // The whole listing is read before anything changes, so removing or creating entries
        // cannot disturb the iteration; a listing error keeps the entries read so far and is
        // recorded.
        std::vector<fs::path> entries;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            entries.push_back(it->path());
        if (error)
            fail(error);
        return entries;
    }

private:
    const std::function<bool()>& m_aborted;
    bool m_stopped = false;
    int m_first = 0;
};

// 0 for a real folder; ELOOP for a link, ENOTDIR for anything else, or the error of the look-up.
int realFolderCode(const fs::path& path) {
    // symlink_status looks at the name itself, so a link to a folder gives ELOOP instead of being
    // followed.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return error.value();
    if (fs::is_symlink(status))
        return ELOOP;
    // A missing path yields ENOENT, which copyFolder takes as the cue to create the folder.
    if (!fs::exists(status))
        return ENOENT;
    return fs::is_directory(status) ? 0 : ENOTDIR;
}

// Removes everything below the folder depth-first: a subfolder is emptied by recursion and then
// removed as an empty folder, and a failing entry is recorded before the loop moves on.
void clearFolder(const fs::path& folder, Walk& walk) {
    for (const fs::path& entry : walk.entriesOf(folder)) {
        if (walk.stopped())
            return;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(entry, error);
        if (error) {
            walk.fail(error);
            continue;
        }
        // A link is a name of its own: it goes, what it points to stays.
        if (fs::is_directory(status)) {
            clearFolder(entry, walk);
            if (walk.stopped())
                return;
        }
        // remove gives false with no error when the entry was already gone, which is not counted
        // as a failure.
        if (!fs::remove(entry, error) && error)
            walk.fail(error);
    }
}

// Copies the entries of from into to, recursing into real subfolders. A subfolder's target is
// reused when it is a real folder and created when missing; otherwise its code (ELOOP or ENOTDIR)
// is recorded and the whole subtree is skipped.
void copyFolder(const fs::path& from, const fs::path& to, Walk& walk) {
    for (const fs::path& entry : walk.entriesOf(from)) {
        if (walk.stopped())
            return;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(entry, error);
        if (error) {
            walk.fail(error);
            continue;
        }
        const fs::path target = to / entry.filename();
        if (fs::is_directory(status)) {
            const int code = realFolderCode(target);
            if (code == ENOENT) {
                if (!fs::create_directory(target, error) && error) {
                    walk.fail(error);
                    continue;
                }
            } else if (code != 0) {
                walk.fail(code);
                continue;
            }
            copyFolder(entry, target, walk);
        } else if (fs::is_regular_file(status)) {
            // Never write through a link at the target: the link goes first.
            const fs::file_status there = fs::symlink_status(target, error);
            if (!error && fs::is_symlink(there) && !fs::remove(target, error)) {
                walk.fail(error);
                continue;
            }
            if (!fs::copy_file(entry, target, fs::copy_options::overwrite_existing, error)) {
                walk.fail(error);
                continue;
            }
            // The modification time is carried over after the copy; a failure to read or set it is
            // not recorded.
            const fs::file_time_type written = fs::last_write_time(entry, error);
            if (!error)
                fs::last_write_time(target, written, error);
        }
        // Links and special files hold no sensor data: they are left out.
    }
}

// A path as a comparable text ending in "/", with what can be resolved resolved.
std::string comparable(const fs::path& path) {
    // weakly_canonical resolves links in the part of the path that exists; if it fails, the
    // absolute, lexically normalised path is used.
    std::error_code error;
    fs::path full = fs::weakly_canonical(path, error);
    if (error || full.empty())
        full = fs::absolute(path, error).lexically_normal();
    std::string text = full.string();
    // The closing "/" makes the prefix test match whole components: "/srv/data/" and "/srv/data2/"
    // do not overlap, "/srv/data/" and "/srv/data/x/" do.
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// True when one path is the other or lies inside it.
bool overlaps(const fs::path& a, const fs::path& b) {
    const std::string first = comparable(a);
    const std::string second = comparable(b);
    // Either direction counts, so a target inside the source and a source inside the target both
    // overlap.
    return first.starts_with(second) || second.starts_with(first);
}

} // namespace

QString logStamp(const QDateTime& time) {
    // Day, month, hour and minute are padded to two digits, the year is not, and the trailing
    // space lets the message follow directly.
    const QDate date = time.date();
    const QTime clock = time.time();
    return QString::asprintf("%02d.%02d.%d %02d:%02d ", date.day(), date.month(), date.year(), clock.hour(),
                             clock.minute());
}

int folderContentOperation(FolderOperation operation, const QString& folder, const QString& target,
                           const std::function<bool()>& aborted) {
    // The roots are checked before any walk: a missing, linked or non-folder root returns its code
    // at once and nothing is touched.
    Walk walk(aborted);
    const fs::path from = nativePath(folder);
    if (const int code = realFolderCode(from))
        return code;
    // Delete ignores target; Copy also needs target to be a real folder that does not overlap the
    // source, else EINVAL.
    if (operation == FolderOperation::Delete) {
        clearFolder(from, walk);
        return walk.result();
    }
    const fs::path to = nativePath(target);
    if (const int code = realFolderCode(to))
        return code;
    if (overlaps(to, from))
        return EINVAL;
    copyFolder(from, to, walk);
    return walk.result();
}

QString backupSensorData(const QString& programFolder, const QString& workspace,
                         const std::function<bool()>& aborted) {
    const QDateTime now = Clock::current().now();
    // Before 05:00 local time nothing runs and nothing is logged; the empty result means no status
    // text.
    if (now.time().hour() < 5)
        return {};
    const QString stamp = logStamp(now);
    const QString log = paths::join(programFolder, kLogFileName);
    // Each log line is appended through sensors::appendLineToFile; only the separator line goes
    // without a stamp.
    const auto write = [&log](const QString& line) { sensors::appendLineToFile(log, line); };

    const QString backupFolder = users::backupFolderOf(programFolder, workspace);
    if (backupFolder.isEmpty()) {
        // Without a backup folder the target would be "Serverdaten" itself: nothing is touched.
        write(stamp + kNoBackupFolder + workspace);
        return {};
    }
    const QString source = paths::join(programFolder, sensors::kDataFolder);
    const QString target = backupFolder + sensors::kDataFolder;

    if (nativepaths::kindOf(source) == nativepaths::Kind::Missing) {
        write(stamp + kSourceMissing + source);
        write(kSeparator);
        return kStatusSourceMissing;
    }
    // Checked before the target is created or cleared, because clearing a target that contains or
    // lies in the source would delete the data being backed up.
    if (overlaps(nativePath(source), nativePath(target))) {
        write(stamp + kOverlap + target);
        write(kSeparator);
        return kStatusOverlap;
    }
    if (nativepaths::kindOf(target) == nativepaths::Kind::Missing) {
        // The last part only: a backup folder that has gone is not made again here.
        std::error_code error;
        // create_directory makes only the last part; when its parent is missing the error is
        // logged and the run ends with kStatusCannotCreate.
        fs::create_directory(nativePath(target), error);
        if (error) {
            write(stamp + kCannotCreateTarget + target);
            write(stamp + kErrorCode + QString::number(error.value()));
            write(kSeparator);
            return kStatusCannotCreate;
        }
    }

    // A positive code from clearing is only logged as a warning and the copy still runs. kAborted
    // (-2) is not logged here; the copy that follows asks the same flag and stops too when it has
    // entries to copy.
    const int cleared = folderContentOperation(FolderOperation::Delete, target, {}, aborted);
    if (cleared > 0)
        write(stamp + kCannotClear + QString::number(cleared));
    const int copied = folderContentOperation(FolderOperation::Copy, source, target, aborted);
    if (copied != 0) {
        write(stamp + kCopyFailed + QString::number(copied));
        write(stamp + kSourceLabel + source);
        write(stamp + kTargetLabel + target);
        write(kSeparator);
        // The status carries the code, so an aborted copy shows "...Fehlercode: -2".
        return kStatusFailed + QString::number(copied);
    }
    return kStatusDone;
}

SensorBackupRunner::SensorBackupRunner(QObject* parent) : QObject(parent) {}

SensorBackupRunner::~SensorBackupRunner() {
    // The flag is set before waiting so that a running backup ends at its next entry instead of
    // completing; the task captures this, so the object must not go away while it runs.
    m_stop = true;
    waitForFinished();
}

bool SensorBackupRunner::start(const QString& programFolder, const QString& workspace) {
    if (running())
        return false;
    // The flag is reset on every start, since an earlier stop request would otherwise abort the
    // new run at once.
    m_stop = false;
    // The folder and workspace are captured by value, so the caller's strings may change once
    // start returns; finished is emitted from the pool thread.
    m_run = QtConcurrent::run([this, programFolder, workspace] {
        const QString status = backupSensorData(programFolder, workspace, [this] { return m_stop.load(); });
        Q_EMIT finished(status);
    });
    return true;
}

bool SensorBackupRunner::running() const { return m_run.isValid() && !m_run.isFinished(); }

void SensorBackupRunner::waitForFinished() {
    if (m_run.isValid())
        m_run.waitForFinished();
}

} // namespace sensorbackup
