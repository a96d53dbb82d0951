// Sound service, the core half: what code that sounds asks for. The gui library plays wave files
// (WavePlayer.h); without it sounds are silent; tests record them (RecordingSoundPlayer, in the test library).
#pragma once
#include <QString>

namespace vorn::ui {

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Starts waveFile and returns at once, replacing a sound still playing; "" stops the sound.
    // Returns whether a sound was started (false for "", a missing file or no audio device); never raises.
    virtual bool play(const QString &waveFile) = 0;
};

} // namespace vorn::ui
