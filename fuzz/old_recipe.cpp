// Old recipes of the earlier generation, converted as the migration does: whatever the old file
// holds, the result must read back as a recipe with the general tolerance 1, end with the notes'
// end tag, and stay small even when the old file announces more weighing lines than it holds.
#include "FuzzSupport.h"
#include "backup/FolderMigration.h"
#include "recipes/RecipeFile.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray old = bytesOf(data, size);
    const QByteArray converted = migration::convertedRecipe(old, QStringLiteral("2024.03.07 04:04:09"));
    require(converted.endsWith("#Notiz ende#\r\n"), "no end tag");
    require(converted.size() < 3 * old.size() + 2 * 10000 + 200, "the recipe grew beyond its lines");
    const recipefile::ReadResult read = recipefile::readRecipe(converted);
    require(read.status == recipefile::ReadResult::Status::Ok, "not a recipe");
    require(read.data.toleranceText == QStringLiteral("1"), "tolerance lost");
    require(read.data.savedAt == QStringLiteral("2024.03.07 04:04:09"), "stamp lost");
    return 0;
}
