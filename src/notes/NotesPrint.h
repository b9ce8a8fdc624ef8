#pragma once
#include <QString>

namespace notes {
// Prints the note on the default printer without a dialog; failures are told in a message box.
void printNotes(const QString& editorText);
} // namespace notes
