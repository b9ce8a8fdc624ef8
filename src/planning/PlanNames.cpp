/*
 * Builds the file names and paths of plans, weekday templates, settings and orders below a recipe
 * folder from a date or weekday, and formats days, paths and quoted names for messages.
 */
#include "planning/PlanNames.h"

#include "platform/NativePaths.h"
#include "platform/Paths.h"

namespace planning {

QString weekdayName(int dayOfWeek) {
    static const QString kNames[] = {QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                     QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                     QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                     QStringLiteral("Sonntag")};
    // Numbers follow QDate::dayOfWeek, Monday being 1; anything outside 1 to 7 gives an empty
    // name, and templateName then returns the prefix alone.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? kNames[dayOfWeek - 1] : QString();
}

QString templateName(int dayOfWeek) { return kTemplatePrefix + weekdayName(dayOfWeek); }

// Year, month, day with leading zeros, so file names sort in date order.
QString dayName(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString shownDay(const QDate& date) {
    return weekdayName(date.dayOfWeek()) + QStringLiteral(", ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate defaultDay(const QDate& today) { return today.addDays(1); }

QString planPath(const QString& recipeFolder, const QDate& date) {
    return recipeFolder + kPlanFolder + u'/' + dayName(date) + kPlanExtension;
}

QString templatePath(const QString& recipeFolder, int dayOfWeek) {
    return recipeFolder + kPlanFolder + u'/' + templateName(dayOfWeek) + kPlanExtension;
}

QString settingsPath(const QString& recipeFolder) {
    return recipeFolder + kPlanFolder + u'/' + kSettingsFileName;
}

QString ordersFolder(const QString& recipeFolder) { return recipeFolder + kOrdersFolder + u'/'; }

QString shownPath(const QString& recipeFolder, const QString& path) {
    // The recipe folder is cut off only as a leading prefix; any other path is shown whole.
    return nativepaths::shown(path.startsWith(recipeFolder) ? path.mid(recipeFolder.size()) : path);
}

QString quoted(const QString& text) {
    return QStringLiteral("„") + paths::printable(text) + QStringLiteral("“");
}

} // namespace planning
