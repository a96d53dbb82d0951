// RecordingSoundPlayer: the sound service's test double; needs no gui, so core tests use it too.
#pragma once
#include "platform/ui/Sounds.h"
#include <QStringList>

namespace vorn::ui {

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
