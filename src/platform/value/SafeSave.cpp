// SafeSave and SafeReplace: whole-file saves over QSaveFile, and the replacing of files a library writes itself.
#include "platform/value/SafeSave.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <QRandomGenerator>
#include <algorithm>
#include <filesystem>
#include <system_error>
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

QString randomTag()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
    return tag;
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

SafeSave::SafeSave(const QString &path) : m_file(path)
{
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
    if (!m_file.commit()) {
        m_failure = m_file.errorString();
        return false;
    }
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

SafeReplace::SafeReplace(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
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
    if (!m_ready)
        fail(QStringLiteral("The folder '%1' cannot hold a new file.").arg(native(into.path())));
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
    QFile::remove(writePath());
    if (!QFile::copy(m_target, writePath()))
        return fail(QStringLiteral("'%1' cannot be copied to be written.").arg(native(m_target)));
    QFile::setPermissions(writePath(), QFile::permissions(writePath()) | QFile::WriteOwner);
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

void SafeReplace::dropScratch()
{
    if (!m_scratch.isEmpty())
        QDir(m_scratch).removeRecursively();
    m_scratch.clear();
    m_lock.reset(); // the lock goes last: until then no other save takes the folder for a leftover
}

bool SafeReplace::commit()
{
    if (!m_ready || m_done)
        return m_ready && m_failure.isEmpty();
    m_done = true;
    const bool ok = commitBeside();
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
        return fail(QStringLiteral("Nothing was written for '%1'.").arg(native(m_target)));
    const QStringList madeFiles = made.entryList(QDir::Files | QDir::Hidden);
    const QString backup = made.filePath(QStringLiteral(".old"));
    if (!made.mkpath(backup))
        return fail(QStringLiteral("The folder '%1' cannot be written.").arg(native(made.path())));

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

    for (const QString &c : std::as_const(m_companions)) {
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
            QStringLiteral("'%1' cannot be replaced: %2.").arg(native(m_target), QString::fromLocal8Bit(ec.message())));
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
