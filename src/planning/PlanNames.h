#pragma once
#include "recipes/Catalogue.h"

#include <QDate>
#include <QString>

// Where a workspace keeps its production plans and the orders of its branches, and how a day is
// named in them.
namespace planning {

inline const QString kPlanFolder = Catalogue::kPlansFolderName;
inline const QString kOrdersFolder = Catalogue::kOrdersFolderName;
inline const QString kSettingsFileName = QStringLiteral("Einstellungen.ini");
inline const QString kTemplatePrefix = QStringLiteral("Vorlage ");
inline const QString kPlanExtension = QStringLiteral(".ini");
inline const QString kOrderExtension = QStringLiteral(".csv");

// "Montag" for 1 up to "Sonntag" for 7.
QString weekdayName(int dayOfWeek);
// "Vorlage Montag": the template of a weekday, and the standing order of a branch for it.
QString templateName(int dayOfWeek);
// "2026-06-08": the file name of a day's plan and orders, without extension.
QString dayName(const QDate& date);
// "Montag, 08.06.2026", as the window and the pages show a day.
QString shownDay(const QDate& date);
// The day a plan is made for by default: the next one, as a bakery plans the evening before.
QDate defaultDay(const QDate& today);

// Paths in a workspace's recipe folder (ending in "/").
QString planPath(const QString& recipeFolder, const QDate& date);
QString templatePath(const QString& recipeFolder, int dayOfWeek);
QString settingsPath(const QString& recipeFolder);
QString ordersFolder(const QString& recipeFolder);

// A name or cell as the messages quote it: „…“, a line break in it shown as "?", so the message
// stays one line.
QString quoted(const QString& text);

// A path below the recipe folder as the messages name it: "Bestellungen/Filiale/2026-06-08.csv".
QString shownPath(const QString& recipeFolder, const QString& path);

} // namespace planning
