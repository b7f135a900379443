#pragma once

#include "updater/core/manifest.h"
#include "updater/core/package_list.h"

#include <QList>
#include <QString>
#include <optional>

namespace upd {

// The publisher's side: the manifest of a folder that holds a package's
// files, its list "file.txt" and, when it ships one, the updater "upgrade".

// An entry per list row and one for "upgrade" when
// the folder holds it and no row names it. nullopt with the reason when a
// row breaks the path rule or its file is missing.
std::optional<Manifest> manifestForFolder(const QString& folder, const QList<PackageRow>& rows,
                                          QString* error = nullptr);
// Writes "upgrade.manifest" and "upgrade.manifest.sig" into folder.
bool writeSignedManifest(const QString& folder, const Manifest& manifest, const QByteArray& secretKey,
                         QString* error = nullptr);

} // namespace upd
