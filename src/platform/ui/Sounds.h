// Sound service: wave files played asynchronously, stopped by an empty name, silent without audio; and a double.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QSoundEffect;

namespace vorn::ui {

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Starts waveFile and returns at once, replacing a sound still playing; "" stops the sound.
    // Returns whether a sound was started (false for "", a missing file or no audio device); never raises.
    virtual bool play(const QString &waveFile) = 0;
};

// Plays through QSoundEffect (gui library). A relative name (the shipped setup file says "busy.wav") is a file of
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

// Needs no gui: core code and its tests use it (defined with the services in UiServices.cpp).
class RecordingSoundPlayer : public SoundPlayer
{
public:
    bool play(const QString &waveFile) override;
    const QStringList &calls() const { return m_calls; } // every name played, "" for a stop
    QString playing() const { return m_playing; }        // what would be sounding now ("" when stopped)

private:
    QStringList m_calls;
    QString m_playing;
};

} // namespace vorn::ui
