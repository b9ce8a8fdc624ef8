#pragma once
#include <QString>

// On the first start of an installed program, whose data folder is still empty: the offer to lay
// out the example bakery that the package brings along.
namespace exampleoffer {
// The example workspaces and the tool that lays them out, installed beside the executable's
// folder ("bin/../share/mehlora/examples", "bin/../lib/mehlora/mehlora-example"); empty when the
// package holds none.
QString examplesFolder(const QString& executableFolder);
QString exampleTool(const QString& executableFolder);

// Asks once, when the data folder holds nothing yet; true when the examples were laid out.
bool offerExamples(const QString& programFolder, const QString& executableFolder);
} // namespace exampleoffer
