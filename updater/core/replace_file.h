#pragma once

#include <QString>

namespace upd {

struct ManifestEntry;

// Replacing a file without a moment in which it is missing or half
// written: the new content is copied beside the target under a temporary
// name, checked, and renamed over the target. Until the rename the old file
// stays as it was; a failure removes the temporary copy.

// The temporary name beside target ("." + name + ".tarvo-new").
QString stagedPath(const QString& target);

// Copies source to stagedPath(target), checks the copy (against entry when
// given, else against the source's size) and gives it the mode of the file
// it will replace, or 0644 for a new one (executable: with the execute
// bits added, for the programs the updater starts). "" when
// staged, else the reason (nothing is left behind).
QString stageFile(const QString& source, const QString& target, const ManifestEntry* entry, bool executable);
// Stages source by a second name for the same file, without copying, when
// both lie on one file system; its content is what was checked, since the
// package file is that very file. False when the system cannot (the caller
// copies then); a name left by an earlier run is replaced.
struct LinkHints {
    unsigned sourceMode = unsigned(-1); // the package file's mode, when known
    bool targetMissing = false;         // known to have no file yet
};
bool stageLink(const QString& source, const QString& target, bool executable, const LinkHints& hints = {});
// Renames the staged copy over target; "" when done, else the reason (the
// staged copy stays for the caller to remove).
QString commitStaged(const QString& target);
// stageFile, then commitStaged; on any failure the target is untouched.
QString replaceFile(const QString& source, const QString& target, const ManifestEntry* entry, bool executable = false);

} // namespace upd
