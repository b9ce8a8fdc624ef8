#pragma once
#include <QByteArray>
#include <QString>

// "Note.txt", the message one shift leaves for the next: Windows-1252 text in the working folder.
// The note editor's line break is stored as CR CR LF, the form older files have.
namespace notes {

inline const QString kFileName = QStringLiteral("Note.txt");

// The file's bytes for the editor's text (lines separated by LF).
QByteArray noteBytes(const QString& editorText);
// The editor's text for the file's bytes: CR LF reads as LF, and the CR that a program-written line
// break leaves before it goes, so a note written by noteBytes comes back unchanged.
QString noteText(const QByteArray& bytes);

// The note at the path; empty when the file is missing or unreadable.
QString readNote(const QString& path);
// Replaces the file whole or leaves it as it was; false when it cannot be written.
bool writeNote(const QString& path, const QString& editorText);

// True when the file holds any character other than blank, tab, CR or LF.
bool hasNote(const QString& path);

} // namespace notes
