// WavePlayer: the sound service of the gui library: wave files played asynchronously through Qt Multimedia,
// stopped by an empty name, silent without an audio device.
#pragma once
#include "platform/ui/Sounds.h"
#include <memory>

class QSoundEffect;

namespace vorn::ui {

// Plays through QSoundEffect. A relative name (the shipped setup file says "busy.wav") is a file of
// the program folder, wherever the program was started from.
class WaveSoundPlayer : public SoundPlayer
{
public:
    // programFolder empty: the folder of the executable.
    explicit WaveSoundPlayer(QString programFolder = {});
    ~WaveSoundPlayer() override;
    bool play(const QString &waveFile) override;
    QString resolve(const QString &waveFile) const; // the file a name plays
    static bool hasAudioOutput();

private:
    QString m_programFolder;
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace vorn::ui
