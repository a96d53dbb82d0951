// SafeSave and SafeReplace: whole-file saves over QSaveFile, and the replacing of files a library writes itself.
#include "platform/value/SafeSave.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

// A name beside `path` that no file has yet, for the old file while the new one is written.
QString freeAsideName(const QString &path)
{
    const QFileInfo fi(path);
    const QString stem = fi.dir().filePath(QStringLiteral(".%1.vornold").arg(fi.fileName()));
    QString candidate = stem;
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = stem + QString::number(n);
    return candidate;
}

} // namespace

// ---- SafeSave

SafeSave::SafeSave(const QString &path) : m_file(path)
{
    // Never fall back to writing in place: a half-written file is what this class exists to prevent.
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly))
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
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        m_failure = m_file.errorString();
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

SafeReplace::SafeReplace(const QString &target, Mode mode)
    : m_target(QFileInfo(target).absoluteFilePath()), m_mode(mode)
{
    const QFileInfo fi(m_target);
    if (m_mode == Mode::WriteBeside) {
        m_scratch = std::make_unique<QTemporaryDir>(fi.dir().filePath(QStringLiteral(".vornsave-XXXXXX")));
        if (!m_scratch->isValid()) {
            fail(QStringLiteral("The folder '%1' cannot hold a new file: %2")
                     .arg(native(fi.absolutePath()), m_scratch->errorString()));
            m_scratch.reset();
            return;
        }
    } else if (fi.exists() || fi.isSymLink()) {
        const QString aside = freeAsideName(m_target);
        if (!QFile::rename(m_target, aside)) {
            fail(QStringLiteral("'%1' cannot be moved aside to be replaced.").arg(native(m_target)));
            return;
        }
        m_aside = aside;
    }
    m_ready = true;
}

SafeReplace::~SafeReplace()
{
    if (m_ready && !m_done)
        rollback();
}

QString SafeReplace::writePath() const
{
    if (!m_ready)
        return {};
    return m_mode == Mode::WriteBeside ? QDir(m_scratch->path()).filePath(QFileInfo(m_target).fileName()) : m_target;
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

bool SafeReplace::commit()
{
    if (!m_ready || m_done)
        return m_ready && m_failure.isEmpty();
    m_done = true;
    if (m_mode == Mode::MoveAside) {
        // The new file is in place: the old one goes. One that cannot be removed stays hidden beside it.
        if (!m_aside.isEmpty())
            QFile::remove(m_aside);
        m_aside.clear();
        return true;
    }
    const bool ok = commitBeside();
    m_scratch.reset();
    return ok;
}

// Companions first, each old one kept in the scratch folder until the end; then the new file renamed over the
// target in one step. A failing step undoes the ones before it.
bool SafeReplace::commitBeside()
{
    const QFileInfo ti(m_target);
    const QDir into = ti.absoluteDir();
    const QDir made(m_scratch->path());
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
    if (m_mode == Mode::WriteBeside) {
        m_scratch.reset();
        return;
    }
    // What the library left at the name (a half-written file) goes; a folder is never removed.
    if (const QFileInfo now(m_target); now.isFile() || now.isSymLink())
        QFile::remove(m_target);
    if (!m_aside.isEmpty() && !QFile::rename(m_aside, m_target))
        m_failure = QStringLiteral("The old file waits as '%1'.").arg(native(m_aside));
    m_aside.clear();
}

} // namespace vb
