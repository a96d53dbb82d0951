#include "platform/ui/Sounds.h"
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace vorn::ui {

WaveSoundPlayer::WaveSoundPlayer() = default;
WaveSoundPlayer::~WaveSoundPlayer() = default;

bool WaveSoundPlayer::hasAudioOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool WaveSoundPlayer::play(const QString &waveFile)
{
    // Sounds only accompany the work: every failure here is silent by design.
    if (m_effect)
        m_effect->stop();
    if (waveFile.isEmpty() || !QFileInfo(waveFile).isFile() || !hasAudioOutput())
        return false;
    // A fresh effect per sound: switching the source of a playing one is not reliable on every backend.
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(QFileInfo(waveFile).absoluteFilePath()));
    m_effect->play();
    return true;
}

bool RecordingSoundPlayer::play(const QString &waveFile)
{
    m_calls << waveFile;
    m_playing = waveFile;
    return !waveFile.isEmpty();
}

} // namespace vorn::ui
