#pragma once
#include "sharing/SharedPage.h"

#include <functional>
#include <optional>

namespace sharing {

// What the sharing of one recipe starts from.
struct ShareRequest {
    SharedRecipe recipe; // the name as it stands in the editor's name box
    QString picturePath;
    PageLinks links;
    QString programFolder;
};

// The three files made for upload, all in the temporary folder.
struct SharedFiles {
    QString name; // the safe recipe name
    QString recipe;
    QString picture;
    QString page;
};

inline const QString kPreviewExtension = QStringLiteral(".jpg");
inline const QString kPageExtension = QStringLiteral(".html");

// Program folder + "HTML": the three files and the list and lock copies are made there.
QString temporaryFolder(const QString& programFolder);

// Writes the 512 × 352 preview of a picture; it does not report failures.
using PreviewWriter = std::function<void(const QString& picture, const QString& target)>;

// Makes the recipe copy, the preview and the page; nothing when the sharing must end, after a
// message to the user for every failure but an unwritable recipe copy.
std::optional<SharedFiles> prepareSharedFiles(const ShareRequest& request, const PreviewWriter& writePreview);

inline const QString kNoName = QStringLiteral("konnte den Rezeptnamen nicht lesen");
inline const QString kNoTemporaryFolder =
    QStringLiteral("ich konnte Ordner für Tempuräre Dateien nicht anlegen");
inline const QString kNoPicture = QStringLiteral("Nur Rezepte mit Bild kann ich teilen");
QString missingPictureText(const QString& picturePath);

} // namespace sharing
