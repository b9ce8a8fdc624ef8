#pragma once
#include <QString>

// The message area keeps its last 20 line breaks before a new line is appended.
QString appendMessageText(const QString& current, const QString& text, bool replace);
