#include "platform/ui/WavePlayer.h"
#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace vorn::ui {

WaveSoundPlayer::WaveSoundPlayer(QString programFolder) : m_programFolder(std::move(programFolder)) {}
WaveSoundPlayer::~WaveSoundPlayer() = default;

QString WaveSoundPlayer::resolve(const QString &waveFile) const
{
    if (waveFile.isEmpty() || QDir::isAbsolutePath(waveFile))
        return waveFile;
    const QString folder = m_programFolder.isEmpty() && QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : m_programFolder;
    return QDir::cleanPath(QDir(folder).filePath(waveFile));
}

bool WaveSoundPlayer::hasAudioOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool WaveSoundPlayer::play(const QString &waveFile)
{
    // Sounds only accompany the work: every failure here is silent by design.
    if (m_effect)
        m_effect->stop();
    const QString file = resolve(waveFile);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !hasAudioOutput())
        return false;
    // A fresh effect per sound: switching the source of a playing one is not reliable on every backend.
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_effect->play();
    return true;
}

} // namespace vorn::ui
