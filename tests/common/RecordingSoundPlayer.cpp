/*
 * Records each name played; an empty one counts as stopping.
 */
#include "RecordingSoundPlayer.h"

namespace vorn::ui {

bool RecordingSoundPlayer::play(const QString &waveFile)
{
    m_calls << waveFile;
    m_playing = waveFile;
    return !waveFile.isEmpty();
}

} // namespace vorn::ui
