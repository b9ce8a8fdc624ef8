#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A day's plan and the weekday templates as files of the settings store's syntax, written whole and
// atomically: "Planung/<YYYY-MM-DD>.ini", "Planung/Vorlage <Wochentag>.ini", and the plan's settings
// (the dough lost per recipe) in "Planung/Einstellungen.ini".
namespace planning {

struct PieceCount {
    QString weighing; // the weighing row's name ("Laib 1000 g")
    qint64 pieces = 0;
    bool operator==(const PieceCount&) const = default;
};

// One product the bakehouse makes itself, besides what the branches order.
struct PlanRow {
    QString recipe;                 // the catalogue name
    std::vector<PieceCount> pieces; // per weighing row, in the recipe's order
    QString kilograms;              // a recipe without weighing rows: kg of dough ("12.500")
    bool operator==(const PlanRow&) const = default;
};

struct Plan {
    std::vector<PlanRow> rows;
    QString mixerKg; // "Kessel kg" as stored ("120.000"); empty when the plan never set it
    QString savedBy;
    QString savedAt; // "yyyy.MM.dd HH:mm:ss"
    bool operator==(const Plan&) const = default;
};

// What a plan file holds, and the lines it could not use, each naming the file.
struct ReadPlan {
    Plan plan;
    bool found = false;   // the file exists
    bool damaged = false; // it exists, but nothing of it could be read
    QStringList problems;
};

// `shown` names the file in the problem lines ("Planung/2026-06-08.ini").
ReadPlan parsePlan(const QByteArray& bytes, const QString& shown);
ReadPlan readPlan(const QString& path, const QString& shown);
QByteArray planBytes(const Plan& plan);

// The dough lost in mixer, on the table and in the trough, in percent per recipe.
struct Settings {
    QHash<QString, double> lossPercent; // recipe nameKey → percent
    QHash<QString, QString> names;      // recipe nameKey → name as written
    QString savedBy;
    QString savedAt;

    double lossOf(const QString& recipe) const;
    void setLoss(const QString& recipe, double percent);
    bool operator==(const Settings&) const = default;
};
inline constexpr double kMaxLossPercent = 50.0;
// A loss as typed or stored ("2,5" or "2.5"); nothing unless it is a number from 0 to 50.
std::optional<double> lossOf(const QString& text);
// "2.5": as stored and shown, exactly what `lossOf` reads back.
QString lossText(double percent);

struct ReadSettings {
    Settings settings;
    QStringList problems;
};
ReadSettings parseSettings(const QByteArray& bytes, const QString& shown);
ReadSettings readSettings(const QString& path, const QString& shown);
QByteArray settingsBytes(const Settings& settings);

// Whether every name fits the store's syntax, which has no escape: no line break, no "\";" or ":=\"".
bool storable(const Plan& plan);
bool storable(const Settings& settings);

// Empty when the file is on the disk; otherwise the German reason, and the old file is whole.
QString writePlan(const QString& path, const Plan& plan);
QString writeSettings(const QString& path, const Settings& settings);

} // namespace planning
