#pragma once
#include "planning/DayPlan.h"
#include "planning/Orders.h"
#include "planning/PlanPages.h"
#include "planning/PlanStore.h"
#include "planning/Production.h"

#include <QDate>
#include <QDateTime>
#include <memory>

class Catalogue;

namespace recipes {
class RecipeGraph;
}

// One day's plan as the window works on it: the plan's file or the weekday's template, the
// branches' orders, the plan's settings, and what they come to. Every change is worked out at once.
namespace planning {

class PlanSession {
public:
    // The catalogue must outlive the session; `recipeFolder` ends in "/".
    PlanSession(const Catalogue& catalogue, QString recipeFolder, double defaultMixerKg);
    ~PlanSession();

    // Reads the day's plan, or its weekday's template when it has none, the orders and the settings.
    void open(const QDate& date);

    const QDate& date() const { return m_date; }
    const Plan& plan() const { return m_plan; }
    const Settings& settings() const { return m_settings; }
    const Day& day() const { return m_day; }
    const Result& result() const { return m_result; }
    // Where the shown plan comes from: "gespeichert von Anna am 07.06.2026 19:30", "aus Vorlage
    // Montag", "neu".
    QString sourceText() const;
    // Which branches ordered, from which file.
    QString ordersText() const;
    // Every line the files and the figures gave: unreadable lines, unknown rows, loops.
    QStringList problems() const;
    bool dirty() const { return m_dirty; }

    double mixerKg() const;
    QString mixerText() const;
    // False, and nothing changes, for a text that is no number ≥ 0.
    bool setMixer(const QString& text);
    bool setPieces(std::size_t product, std::size_t weighing, const QString& text);
    bool setKilograms(std::size_t product, const QString& text);
    bool setLoss(const QString& recipe, const QString& text);
    // The product of a recipe as the chooser shows its name, added to the plan when it is not in
    // the day yet; -1 for a name that is no recipe of the workspace.
    int addRecipe(const QString& shownName);
    // The plan's own pieces of the product go; what branches order stays.
    void removeProduct(std::size_t product);

    QString planFile() const;     // as the messages name it
    QString templateFile() const; // the weekday's
    bool templateExists() const;
    // Empty when saved; otherwise the German reason. Who saved it is kept in the file.
    QString save(const QString& user, const QDateTime& now);
    QString saveTemplate(const QString& user, const QDateTime& now);

    // The pages' content, with each product's allergens from the workspace's "Allergene.ini".
    Printout printout(const QString& workspace) const;

    recipes::RecipeGraph& graph() { return *m_graph; }

private:
    void recompute();
    PlanRow& planRowOf(std::size_t product);
    QString saveSettings(const QString& user, const QString& stamp);

    const Catalogue& m_catalogue;
    QString m_folder;
    double m_defaultMixerKg = 0.0;
    std::unique_ptr<recipes::RecipeGraph> m_graph;
    QDate m_date;
    Plan m_plan;
    QStringList m_fileProblems;
    bool m_found = false;        // the day's own file
    bool m_damaged = false;      // which could not be read
    bool m_fromTemplate = false; // the weekday's template
    Orders m_orders;
    Settings m_settings;
    bool m_settingsChanged = false;
    Day m_day;
    Result m_result;
    bool m_dirty = false;
};

// "2026.06.07 19:30:00" as the plan file keeps the time it was saved, and "07.06.2026 19:30" as
// the window shows it.
QString savedStamp(const QDateTime& time);
QString shownStamp(const QString& stamp);

} // namespace planning
