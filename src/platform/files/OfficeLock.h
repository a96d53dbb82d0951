// The lock files office programs leave beside a file they have open: LibreOffice's ".~lock.<name>#", Excel's
// "~$<name>". A file written while another program holds it open is undone by that program's next Save.
#pragma once
#include <QString>
#include <optional>

namespace vb {

struct OfficeLock {
    QString lockFile; // the lock file's path
    QString holder;   // who, as the lock file names them ("Ana Ruiz on pc-12, since 18.12.2026 05:30"); may be empty
};

// The office lock beside path, if one lies there.
std::optional<OfficeLock> officeLockOf(const QString &path);
// The refusal of writing path while lock holds it, naming path as shown and the holder.
QString officeLockRefusal(const QString &shown, const OfficeLock &lock);

} // namespace vb
