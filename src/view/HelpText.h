#pragma once
#include <QString>

// The text of the help window; the server line only while the sensor server runs.
QString helpText(const QString& serverAddressText);
