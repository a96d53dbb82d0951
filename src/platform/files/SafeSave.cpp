// SafeSave and SafeReplace: whole-file saves over QSaveFile, and the replacing of files a library writes itself.
#include "platform/files/SafeSave.h"
#include "platform/files/LockProbe.h"
#include "platform/files/OfficeLock.h"
#include "platform/files/StudyLock.h"
#include "platform/value/Background.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vb {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

const QString kScratchPrefix = QStringLiteral(".vornsave-");
const QString kLockSuffix = QStringLiteral(".lock");

// The files SQLite keeps beside a database while it is open or after a crash: its write-ahead log and that log's
// index, or its rollback journal.
const char *const kSideSuffixes[] = {"-wal", "-shm", "-journal"};

using detail::throughLinks;

struct ProtectedEntry {
    quint64 id;
    dev_t dev;
    ino_t ino;
    QString what;
};

struct ActiveScratch {
    const void *owner;
    QString folder;
    QString writePath;
    QString named; // the user's target
};

struct Registry {
    vb::Monitor mutex;
    std::vector<ProtectedEntry> protectedFiles;
    std::vector<ActiveScratch> scratches;
    quint64 nextId = 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}

bool identityOf(const QString &path, dev_t &dev, ino_t &ino)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

// Whether some other connection holds a lock on one of these files; why that cannot be told, when it cannot.
std::optional<bool> lockedByAnyone(const QStringList &files, QString &unknown)
{
    std::vector<std::pair<QString, detail::Probe>> probes;
    for (const QString &f : files)
        probes.emplace_back(f, detail::Probe::AnyRecord);
    const detail::LockProbes probed = detail::probeLocks(probes);
    if (!probed.known()) {
        unknown = probed.unknown;
        return std::nullopt;
    }
    return std::find(probed.held.begin(), probed.held.end(), true) != probed.held.end();
}

// The side files of a database at path that are there.
QStringList sideFiles(const QString &path)
{
    QStringList out;
    for (const char *suffix : kSideSuffixes)
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            out << path + QLatin1String(suffix);
    return out;
}

// Moves nothing: removes the side files an old version of path left, once path holds a new one.
void removeSideFiles(const QString &path)
{
    for (const QString &side : sideFiles(path))
        QFile::remove(side);
}

} // namespace

// ---- ProtectedFile

ProtectedFile::ProtectedFile(const QString &path, const QString &what)
{
    dev_t dev{};
    ino_t ino{};
    if (path.isEmpty() || !identityOf(path, dev, ino))
        return;
    Registry &r = registry();
    const vb::Monitor::Hold hold(r.mutex);
    m_id = r.nextId++;
    r.protectedFiles.push_back({m_id, dev, ino, what});
}

ProtectedFile::~ProtectedFile()
{
    release();
}

ProtectedFile::ProtectedFile(ProtectedFile &&other) noexcept : m_id(other.m_id)
{
    other.m_id = 0;
}

ProtectedFile &ProtectedFile::operator=(ProtectedFile &&other) noexcept
{
    if (this != &other) {
        release();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void ProtectedFile::release()
{
    if (m_id == 0)
        return;
    Registry &r = registry();
    const vb::Monitor::Hold hold(r.mutex);
    std::erase_if(r.protectedFiles, [&](const ProtectedEntry &e) { return e.id == m_id; });
    m_id = 0;
}

namespace {

QString cannotTellRefusal(const QString &shown, const QString &unknown)
{
    return QStringLiteral("'%1' cannot be replaced or written now: %2. Save again in a moment, or choose another "
                          "file.")
        .arg(shown, unknown);
}

QString heldRefusal(const QString &shown, const StudyLockHolder &holder)
{
    if (!holder.unknown.isEmpty())
        return cannotTellRefusal(shown, holder.unknown);
    QString why = QStringLiteral("'%1' is open for changes in %2: it cannot be replaced or written while it is. "
                                 "Close it there and save again, or choose another file.")
                      .arg(shown, describeHolder(holder));
    if (holder.otherHost)
        why += QLatin1Char(' ') + holderGoneAdvice(holder);
    return why;
}

// writeRefusal(), leaving out the study lock when this save holds it itself.
QString refusalOf(const QString &path, bool askStudyLock)
{
    if (path.trimmed().isEmpty())
        return {};
    const QString shown = native(QFileInfo(userPath(path)).absoluteFilePath());
    dev_t dev{};
    ino_t ino{};
    if (identityOf(path, dev, ino)) {
        Registry &r = registry();
        const vb::Monitor::Hold hold(r.mutex);
        for (const ProtectedEntry &e : r.protectedFiles)
            if (e.dev == dev && e.ino == ino)
                return QStringLiteral("'%1' is %2: it cannot be replaced or written. Choose another file.")
                    .arg(shown, e.what);
    }
    // A workbook or text another office program has open: its next Save would undo this one.
    if (const std::optional<OfficeLock> lock = officeLockOf(throughLinks(path)))
        return officeLockRefusal(shown, *lock);
    // Another program's open study (or another opening's in this one), by any of its names.
    if (askStudyLock)
        if (const auto holder = studyLockHolder(path))
            return heldRefusal(shown, *holder);
    const QString real = throughLinks(path);
    const QStringList sides = sideFiles(real);
    if (sides.isEmpty())
        return {};
    QString unknown;
    const std::optional<bool> locked = lockedByAnyone(QStringList{real} + sides, unknown);
    if (!locked)
        return cannotTellRefusal(shown, unknown);
    if (*locked)
        return QStringLiteral("'%1' is open in another program (or another window of this one): it cannot be "
                              "replaced or written while it is. Close it there and save again, or choose another "
                              "file.")
            .arg(shown);
    return {};
}

// An SQLite database by its header: the kind of file another program may open as a study.
bool isDatabaseFile(const QString &path)
{
    QFile f(path);
    return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly)
           && f.read(16) == QByteArrayView("SQLite format 3\0", 16);
}

std::function<void(const QString &)> &replaceWatch()
{
    static std::function<void(const QString &)> watch;
    return watch;
}

} // namespace

QString writeRefusal(const QString &path)
{
    return refusalOf(path, true);
}

void detail::watchReplaces(std::function<void(const QString &target)> watch)
{
    replaceWatch() = std::move(watch);
}

QString userPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString abs = QFileInfo(path).absoluteFilePath();
    Registry &r = registry();
    const vb::Monitor::Hold hold(r.mutex);
    // A save inside another's scratch folder (a table added to a copy) maps to that one's name, then to the user's.
    bool mapped = false;
    for (bool again = true; again;) {
        again = false;
        for (auto s = r.scratches.rbegin(); s != r.scratches.rend() && !again; ++s) {
            const QString named = QFileInfo(s->named).absolutePath();
            QString to;
            if (abs == s->writePath)
                to = s->named;
            else if (abs == s->folder)
                to = named;
            else if (abs.startsWith(s->folder + QLatin1Char('/')))
                to = QDir(named).filePath(QFileInfo(abs).fileName());
            if (!to.isEmpty()) {
                abs = to;
                mapped = again = true;
            }
        }
    }
    return mapped ? abs : path;
}

namespace {

QString randomTag()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
    return tag;
}

// What the system says when a small file is written in folder (a full disk, no room for a file, no permission).
QString whyNoNewFile(const QDir &folder)
{
    QFile probe(folder.filePath(kScratchPrefix + randomTag() + QStringLiteral(".probe")));
    QString why;
    if (!probe.open(QIODevice::NewOnly | QIODevice::WriteOnly | QIODevice::Unbuffered))
        why = probe.errorString();
    else if (probe.write(QByteArray(512, 'x')) != 512)
        why = probe.errorString();
    if (probe.isOpen()) {
        probe.close();
        probe.remove();
    }
    return why.isEmpty() ? QStringLiteral("the folder takes no new save") : why;
}

// A lock that a running save holds; a lock whose process has died counts as free.
std::unique_ptr<QLockFile> takeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    if (lock->tryLock(0))
        return lock;
    // A lock file that names no process is one whose save was killed while creating it: its writer fills it in
    // microseconds, so one still unreadable a moment later has no writer left.
    qint64 pid = 0;
    QString host, app;
    if (lock->error() != QLockFile::LockFailedError || lock->getLockInfo(&pid, &host, &app))
        return nullptr;
    QThread::msleep(100);
    if (lock->getLockInfo(&pid, &host, &app) || !QFile::remove(path) || !lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

// ---- SafeSave

// Through a symbolic link, the file it points to is written and the link stays.
SafeSave::SafeSave(const QString &path) : m_file(throughLinks(path))
{
    if (const QString why = writeRefusal(path); !why.isEmpty()) {
        m_failure = why;
        m_refused = true;
        return;
    }
    // Never fall back to writing in place: a half-written file is what this class exists to prevent.
    m_file.setDirectWriteFallback(false);
    // Unbuffered: the device's own buffer is written out at commit, where a full disk that takes only part of it
    // is no error to it, and the cut file would be put in place.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        m_failure = m_file.errorString();
}

SafeSave::~SafeSave()
{
    if (!m_done && m_file.isOpen())
        m_file.cancelWriting();
}

void SafeSave::write(QByteArrayView bytes)
{
    if (!m_failure.isEmpty() || m_done || !m_file.isOpen() || bytes.isEmpty())
        return;
    // A short write is no error to the device (a full disk takes part of the bytes): the rest is written again,
    // which gives the system's reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = m_file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            m_failure = m_file.error() == QFileDevice::NoError ? QStringLiteral("the file could not be written")
                                                               : m_file.errorString();
            return;
        }
        done += qsizetype(n);
    }
    m_written += bytes.size();
}

bool SafeSave::commit()
{
    if (m_done)
        return m_failure.isEmpty();
    m_done = true;
    if (!m_failure.isEmpty() || !m_file.isOpen()) {
        if (m_file.isOpen())
            m_file.cancelWriting();
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("the file was not opened");
        return false;
    }
    // What reached the disk is all that was written, or the new file is not put in place.
    if (m_file.size() != m_written) {
        m_failure = QStringLiteral("only %1 of %2 bytes reached the disk").arg(m_file.size()).arg(m_written);
        m_file.cancelWriting();
        return false;
    }
    if (const QString why = writeRefusal(m_file.fileName()); !why.isEmpty()) {
        m_failure = why;
        m_refused = true;
        m_file.cancelWriting();
        return false;
    }
    if (!m_file.commit()) {
        m_failure = m_file.errorString();
        return false;
    }
    // A log or journal of the old content would be read into the new one.
    removeSideFiles(m_file.fileName());
    return true;
}

void SafeSave::cancel()
{
    if (m_done)
        return;
    m_done = true;
    if (m_file.isOpen())
        m_file.cancelWriting();
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("the save was cancelled");
}

bool SafeSave::writeFile(const QString &path, QByteArrayView bytes, QString *error)
{
    SafeSave s(path);
    s.write(bytes);
    const bool ok = s.commit();
    if (error)
        *error = s.errorString();
    return ok;
}

// ---- SafeReplace

SafeReplace::SafeReplace(const QString &target)
    : m_named(QFileInfo(target).absoluteFilePath()), m_target(throughLinks(target))
{
    if (const QString why = writeRefusal(m_named); !why.isEmpty()) {
        refuse(why);
        return;
    }
    // A database is held as a program holds its open study, from here until its new version is in place: a
    // program opening it meanwhile opens it read-only, naming this one, and stores nothing the rename would lose.
    // A copy inside another save's scratch folder is no file another program knows of.
    if (userPath(m_target) == m_target && isDatabaseFile(m_target)) {
        auto hold = std::make_unique<StudyLock>();
        const StudyLock::Outcome taken = hold->take(m_target);
        if (taken == StudyLock::Outcome::Held) {
            refuse(heldRefusal(native(m_named), hold->holder()));
            return;
        }
        if (taken == StudyLock::Outcome::Taken)
            m_hold = std::move(hold);
    }
    const QFileInfo fi(m_target);
    const QDir into = fi.absoluteDir();
    removeLeftovers(into.path());
    // The lock is taken before the folder exists, so a folder without a held lock is always a leftover.
    for (int attempt = 0; attempt < 50 && !m_ready; ++attempt) {
        const QString scratch = into.filePath(kScratchPrefix + randomTag());
        if (QFileInfo::exists(scratch) || QFileInfo::exists(scratch + kLockSuffix))
            continue;
        std::unique_ptr<QLockFile> lock = takeLock(scratch + kLockSuffix);
        if (!lock)
            continue;
        if (!into.mkdir(QFileInfo(scratch).fileName()))
            continue;
        m_scratch = scratch;
        m_lock = std::move(lock);
        m_ready = true;
    }
    if (!m_ready) {
        fail(QStringLiteral("'%1' cannot be written: the folder '%2' cannot hold a new file (%3).")
                 .arg(native(m_named), native(QFileInfo(m_named).absolutePath()), whyNoNewFile(into)));
        return;
    }
    Registry &r = registry();
    const vb::Monitor::Hold hold(r.mutex);
    r.scratches.push_back({this, m_scratch, writePath(), m_named});
}

SafeReplace::~SafeReplace()
{
    if (m_ready && !m_done)
        rollback();
    dropScratch();
}

QString SafeReplace::writePath() const
{
    if (!m_ready)
        return {};
    return QDir(m_scratch).filePath(QFileInfo(m_target).fileName());
}

QString SafeReplace::writeFolder() const
{
    return m_ready ? m_scratch : QString();
}

bool SafeReplace::copyExisting()
{
    if (!m_ready || m_done)
        return false;
    if (!QFileInfo(m_target).isFile())
        return true;
    // A database's log and journal come along: the library reads the committed rows of the log (and rolls back
    // what a journal says was left half-done) in the copy. The log's index is rebuilt from the log.
    QStringList files{QString()};
    for (const char *suffix : {"-wal", "-journal"})
        if (QFileInfo(m_target + QLatin1String(suffix)).isFile())
            files << QString::fromLatin1(suffix);
    for (const QString &suffix : files) {
        QFile::remove(writePath() + suffix);
        if (!QFile::copy(m_target + suffix, writePath() + suffix))
            return fail(QStringLiteral("'%1' cannot be copied to be written.").arg(native(m_named + suffix)));
        QFile::setPermissions(writePath() + suffix, QFile::permissions(writePath() + suffix) | QFile::WriteOwner);
    }
    return true;
}

void SafeReplace::addCompanion(const QString &fileName)
{
    if (!m_companions.contains(fileName))
        m_companions << fileName;
}

bool SafeReplace::fail(const QString &why)
{
    m_failure = why;
    return false;
}

bool SafeReplace::refuse(const QString &why)
{
    m_refused = true;
    return fail(why);
}

VbError SafeReplace::failure() const
{
    return VbError(m_refused ? kWriteRefused : err::PathFileAccess,
                   m_failure.isEmpty() ? errorText(err::PathFileAccess) : m_failure);
}

void SafeReplace::dropScratch()
{
    if (!m_scratch.isEmpty()) {
        QDir(m_scratch).removeRecursively();
        Registry &r = registry();
        const vb::Monitor::Hold hold(r.mutex);
        std::erase_if(r.scratches, [&](const ActiveScratch &s) { return s.owner == this; });
    }
    m_scratch.clear();
    m_lock.reset(); // the lock goes last: until then no other save takes the folder for a leftover
    m_hold.reset(); // the old file's study lock, once the new version is in place (or the save is given up)
}

bool SafeReplace::commit()
{
    if (!m_ready || m_done)
        return m_ready && m_failure.isEmpty();
    m_done = true;
    bool ok = false;
    if (const QString why = refusalOf(m_named, !m_hold); !why.isEmpty()) {
        refuse(why);
    } else {
        if (replaceWatch())
            replaceWatch()(m_named);
        ok = commitBeside();
    }
    dropScratch();
    return ok;
}

// Companions first, each old one kept in the scratch folder until the end; then the new file renamed over the
// target in one step. A failing step undoes the ones before it.
bool SafeReplace::commitBeside()
{
    const QFileInfo ti(m_target);
    const QDir into = ti.absoluteDir();
    const QDir made(m_scratch);
    const QString fresh = made.filePath(ti.fileName());
    if (!QFileInfo(fresh).isFile())
        return fail(QStringLiteral("Nothing was written for '%1'.").arg(native(m_named)));
    const QStringList madeFiles = made.entryList(QDir::Files | QDir::Hidden);
    const QString backup = made.filePath(QStringLiteral(".old"));
    if (!made.mkpath(backup))
        return fail(
            QStringLiteral("The folder '%1' cannot be written.").arg(native(QFileInfo(m_named).absolutePath())));

    struct Step {
        QString name;
        bool hadOld = false;
        bool placed = false;
    };
    std::vector<Step> steps;
    auto undo = [&] {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (it->placed)
                QFile::remove(into.filePath(it->name));
            if (it->hadOld)
                QFile::rename(QDir(backup).filePath(it->name), into.filePath(it->name));
        }
    };

    // The old file's side files go with it (the new file's, when its library left any, come with it).
    QStringList companions = m_companions;
    for (const char *suffix : kSideSuffixes)
        companions << ti.fileName() + QLatin1String(suffix);
    for (const QString &c : std::as_const(companions)) {
        const bool arrives = madeFiles.contains(c);
        // Another spelling of the same name arrives: the old file keeps its own.
        if (!arrives && madeFiles.contains(c, Qt::CaseInsensitive))
            continue;
        Step s{c};
        if (into.exists(c)) {
            if (!QFile::rename(into.filePath(c), QDir(backup).filePath(c))) {
                undo();
                return fail(QStringLiteral("'%1' cannot be replaced.").arg(native(into.filePath(c))));
            }
            s.hadOld = true;
        }
        steps.push_back(s);
        if (arrives) {
            if (!QFile::rename(made.filePath(c), into.filePath(c))) {
                undo();
                return fail(QStringLiteral("'%1' cannot be written.").arg(native(into.filePath(c))));
            }
            steps.back().placed = true;
        }
    }

    if (ti.isFile())
        QFile::setPermissions(fresh, QFile::permissions(m_target));
    std::error_code ec;
    std::filesystem::rename(fsPath(fresh), fsPath(m_target), ec);
    if (ec) {
        undo();
        return fail(
            QStringLiteral("'%1' cannot be replaced: %2.").arg(native(m_named), QString::fromLocal8Bit(ec.message())));
    }
    return true;
}

void SafeReplace::rollback()
{
    if (!m_ready || m_done)
        return;
    m_done = true;
    dropScratch();
}

void SafeReplace::removeLeftovers(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QString pattern = kScratchPrefix + QLatin1Char('*');
    // Lock files first, the longest names first: a save killed while it cleared a dead lock leaves that lock's
    // own helper locks ("....lock.rmlock"). A lock of a folder that is still there goes with its folder.
    QFileInfoList files = dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName().size() > b.fileName().size(); });
    for (const QFileInfo &e : std::as_const(files)) {
        const QString path = e.absoluteFilePath();
        if (e.isSymLink() || (path.endsWith(kLockSuffix) && QFileInfo(path.chopped(kLockSuffix.size())).isDir()))
            continue;
        takeLock(path).reset(); // a free lock: taking and dropping it removes it
    }
    for (const QFileInfo &e : dir.entryInfoList({pattern}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (e.isSymLink())
            continue;
        const QString path = e.absoluteFilePath();
        if (auto lock = takeLock(path + kLockSuffix)) {
            QDir(path).removeRecursively();
            lock.reset();
        }
    }
    // A save killed while it held the study lock of the file it replaced leaves that file's lock file.
    for (const QFileInfo &e : dir.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString name = e.fileName();
        if (!name.startsWith(kScratchPrefix) && QFileInfo(dir.filePath(name.chopped(kLockSuffix.size()))).isFile())
            removeDeadLockFile(dir.filePath(name.chopped(kLockSuffix.size())));
    }
    // Older versions moved the old file aside as ".NAME.vornold[N]" while the new one was written.
    for (const QFileInfo &e : dir.entryInfoList({QStringLiteral(".*.vornold*")}, QDir::Files | QDir::Hidden)) {
        const QString name = e.fileName();
        const qsizetype mark = name.lastIndexOf(QLatin1String(".vornold"));
        const QString original = dir.filePath(name.mid(1, mark - 1));
        if (mark > 1 && !QFileInfo::exists(original) && !QFileInfo(original).isSymLink())
            QFile::rename(e.absoluteFilePath(), original);
        else
            QFile::remove(e.absoluteFilePath());
    }
}

} // namespace vb
