/*
 * Keeps one day's plan editable. open reads the day's plan file, falling back to the weekday's
 * template, along with the settings and the branches' orders. recompute then assembles the Day and
 * computes the Result from them. Each setter checks its text, changes m_plan or m_settings, marks
 * the session dirty and recomputes at once, so day() and result() follow every accepted change.
 * Products are addressed by their index in m_day.products, and planRowOf ties a product to its row
 * in m_plan. save and saveTemplate write the plan first and then any changed losses, returning
 * German reasons on failure.
 */
#include "planning/PlanSession.h"

#include "allergens/AllergenFile.h"
#include "allergens/Rollup.h"
#include "planning/PlanNames.h"
#include "platform/Csv.h"
#include "platform/NativePaths.h"
#include "platform/Prompter.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeGraph.h"
#include "view/MixerBatches.h"
#include "view/Scaling.h"

#include <cmath>

namespace planning {

namespace {
const QString kStampFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss");

// A decimal number as a baker types it, with "," or "." as the decimal mark.
std::optional<double> typedNumber(const QString& text) {
    // A text that does not read with "." is tried with ","; a result that is not finite is
    // refused.
    std::optional<double> value = csv::number(text, u'.');
    if (!value)
        value = csv::number(text, u',');
    return value && std::isfinite(*value) ? value : std::nullopt;
}
} // namespace

QString savedStamp(const QDateTime& time) { return time.toString(kStampFormat); }

QString shownStamp(const QString& stamp) {
    const QDateTime time = QDateTime::fromString(stamp, kStampFormat);
    // A stamp that does not parse in the stored format is shown as it stands, so a hand-edited
    // value still appears.
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : stamp;
}

PlanSession::PlanSession(const Catalogue& catalogue, QString recipeFolder, double defaultMixerKg)
    : m_catalogue(catalogue), m_folder(std::move(recipeFolder)), m_defaultMixerKg(defaultMixerKg),
      m_graph(std::make_unique<recipes::RecipeGraph>(catalogue)) {}

PlanSession::~PlanSession() = default;

QString PlanSession::planFile() const { return shownPath(m_folder, planPath(m_folder, m_date)); }

QString PlanSession::templateFile() const {
    return shownPath(m_folder, templatePath(m_folder, m_date.dayOfWeek()));
}

bool PlanSession::templateExists() const {
    return nativepaths::kindOf(templatePath(m_folder, m_date.dayOfWeek())) != nativepaths::Kind::Missing;
}

void PlanSession::open(const QDate& date) {
    m_date = date;
    // Recipes changed since the last day was opened are read anew.
    m_graph = std::make_unique<recipes::RecipeGraph>(m_catalogue);
    // A damaged day file keeps m_found true. The template is then not used in its place, and save
    // asks before replacing the file.
    ReadPlan read = readPlan(planPath(m_folder, date), planFile());
    m_fileProblems = read.problems;
    m_found = read.found;
    m_damaged = read.damaged;
    m_fromTemplate = false;
    m_plan = read.plan;
    // The template is taken only when it reads cleanly, though its problems are reported either
    // way. Its saved-by and saved-at are cleared so the shown plan does not claim a save it never
    // had.
    if (!read.found) {
        ReadPlan weekday = readPlan(templatePath(m_folder, date.dayOfWeek()), templateFile());
        m_fileProblems += weekday.problems;
        if (weekday.found && !weekday.damaged) {
            m_plan = weekday.plan;
            m_plan.savedBy.clear();
            m_plan.savedAt.clear();
            m_fromTemplate = true;
        }
    }
    const ReadSettings settings =
        readSettings(settingsPath(m_folder), shownPath(m_folder, settingsPath(m_folder)));
    m_settings = settings.settings;
    m_fileProblems += settings.problems;
    // Settings are read anew on every open, so loss changes not yet saved are dropped along with
    // the plan's edits.
    m_settingsChanged = false;
    m_orders = readOrders(m_folder, date, *m_graph);
    m_dirty = false;
    recompute();
}

void PlanSession::recompute() {
    // Problem lines name the template's file when the plan came from it.
    m_day = assemble(m_date, m_plan, m_fromTemplate ? templateFile() : planFile(), m_orders, *m_graph);
    m_result = compute(m_day, *m_graph, m_settings, mixerKg());
}

QString PlanSession::sourceText() const {
    QString text;
    // The saved text appears only for an undamaged own file; a damaged file with no template in
    // use reads "neu".
    if (m_found && !m_damaged)
        text =
            m_plan.savedBy.isEmpty()
                ? QStringLiteral("gespeichert")
                : QStringLiteral("gespeichert von %1 am %2").arg(m_plan.savedBy, shownStamp(m_plan.savedAt));
    else if (m_fromTemplate)
        text = QStringLiteral("aus ") + templateName(m_date.dayOfWeek());
    else
        text = QStringLiteral("neu");
    return m_dirty ? text + QStringLiteral(", geändert, nicht gespeichert") : text;
}

QString PlanSession::ordersText() const {
    if (m_orders.branches.empty())
        return QStringLiteral("Bestellungen: keine");
    QStringList branches;
    for (const BranchOrder& order : m_orders.branches)
        branches.append(order.standing
                            ? QStringLiteral("%1 (%2)").arg(order.branch, templateName(m_date.dayOfWeek()))
                            : order.branch);
    return QStringLiteral("Bestellungen: ") + branches.join(QStringLiteral(", "));
}

QStringList PlanSession::problems() const {
    // File and day problems are kept in full. Result problems are added only when not already
    // listed, so a line that compute repeats shows once.
    QStringList lines = m_fileProblems + m_day.problems;
    for (const QString& line : m_result.problems)
        if (!lines.contains(line))
            lines.append(line);
    return lines;
}

double PlanSession::mixerKg() const {
    // An empty stored value means the plan never set a mixer, so the default given at construction
    // applies.
    return m_plan.mixerKg.isEmpty() ? m_defaultMixerKg : mixerbatches::capacityOf(m_plan.mixerKg);
}

QString PlanSession::mixerText() const { return mixerbatches::capacityText(mixerKg()); }

bool PlanSession::setMixer(const QString& text) {
    const std::optional<double> kg = typedNumber(text.trimmed());
    if (!kg || *kg < 0.0)
        return false;
    // The number is rounded to three decimals and passed through capacityOf and capacityText, so
    // the stored text has capacityText's form. An unchanged value returns true without marking the
    // plan dirty.
    const QString stored = mixerbatches::capacityText(mixerbatches::capacityOf(QString::number(*kg, 'f', 3)));
    if (stored == m_plan.mixerKg)
        return true;
    m_plan.mixerKg = stored;
    m_dirty = true;
    recompute();
    return true;
}

PlanRow& PlanSession::planRowOf(std::size_t product) {
    Product& shown = m_day.products[product];
    // A product that only branches ordered has planRow < 0. Its first edit appends a plan row for
    // it and records the row's index in the shown product, so later edits reuse that row.
    if (shown.planRow < 0) {
        m_plan.rows.push_back({shown.name, {}, {}});
        shown.planRow = int(m_plan.rows.size()) - 1;
    }
    return m_plan.rows[std::size_t(shown.planRow)];
}

bool PlanSession::setPieces(std::size_t product, std::size_t weighing, const QString& text) {
    if (product >= m_day.products.size() || weighing >= m_day.products[product].weighings.size())
        return false;
    const QString trimmed = text.trimmed();
    // An empty text counts as zero pieces.
    const std::optional<qint64> count = trimmed.isEmpty() ? std::optional<qint64>(0) : csv::count(trimmed);
    if (!count)
        return false;
    PlanRow& row = planRowOf(product);
    const Product& shown = m_day.products[product];
    // The row's pieces are rewritten for every weighing of the product, keeping the shown
    // counts[0] for all but the edited one. For example, with three weighings and weighing 1 set
    // to "40", the row holds the shown counts of weighings 0 and 2 and 40 for weighing 1.
    row.pieces.clear();
    for (std::size_t w = 0; w < shown.weighings.size(); ++w)
        row.pieces.push_back(
            {shown.weighings[w].name, w == weighing ? *count : shown.weighings[w].counts[0]});
    m_dirty = true;
    recompute();
    return true;
}

bool PlanSession::setKilograms(std::size_t product, const QString& text) {
    // Only a product made by weight takes kilograms.
    if (product >= m_day.products.size() || !m_day.products[product].byWeight())
        return false;
    const QString trimmed = text.trimmed();
    QString stored;
    if (!trimmed.isEmpty()) {
        const std::optional<double> kg = typedNumber(trimmed);
        if (!kg || *kg < 0.0 || *kg > scaling::kMaxAmountKg)
            return false;
        // The amount is rounded to whole grams before amountText forms the stored text, so 12.3456
        // becomes 12346 g. An empty text clears the kilograms.
        stored = amountText(std::llround(*kg * 1000.0));
    }
    planRowOf(product).kilograms = stored;
    m_dirty = true;
    recompute();
    return true;
}

bool PlanSession::setLoss(const QString& recipe, const QString& text) {
    const QString trimmed = text.trimmed();
    // An empty text means zero loss, which setLoss removes from the settings.
    const std::optional<double> percent = trimmed.isEmpty() ? std::optional<double>(0.0) : lossOf(trimmed);
    if (!percent)
        return false;
    // An unchanged loss returns true without marking anything changed.
    if (m_settings.lossOf(recipe) == *percent)
        return true;
    m_settings.setLoss(recipe, *percent);
    // m_settingsChanged makes save and saveTemplate also write the settings file.
    m_settingsChanged = true;
    m_dirty = true;
    recompute();
    return true;
}

int PlanSession::addRecipe(const QString& shownName) {
    const int recipe = m_catalogue.findShown(shownName);
    // findShown results of 0 or below are refused. A recipe already in the day returns its
    // existing index instead of adding a second row.
    if (recipe <= 0)
        return -1;
    for (std::size_t p = 0; p < m_day.products.size(); ++p)
        if (m_day.products[p].recipe == recipe)
            return int(p);
    PlanRow row;
    row.recipe = m_catalogue.at(recipe).name;
    m_plan.rows.push_back(row);
    m_dirty = true;
    recompute();
    // The product is looked up again after recompute, since assemble decides where the new row
    // appears in m_day.products; -1 if it does not appear.
    for (std::size_t p = 0; p < m_day.products.size(); ++p)
        if (m_day.products[p].recipe == recipe)
            return int(p);
    return -1;
}

void PlanSession::removeProduct(std::size_t product) {
    // Only a product with a plan row can be removed; a product that only branches ordered stays as
    // it is.
    if (product >= m_day.products.size() || m_day.products[product].planRow < 0)
        return;
    // recompute follows at once, so m_day is rebuilt from the shortened row list.
    m_plan.rows.erase(m_plan.rows.begin() + m_day.products[product].planRow);
    m_dirty = true;
    recompute();
}

QString PlanSession::saveSettings(const QString& user, const QString& stamp) {
    // With no changed losses nothing is written, and the empty result counts as success.
    if (!m_settingsChanged)
        return {};
    // The stamp goes on a copy, which the session takes over only after a successful write. A
    // failed write leaves m_settings and m_settingsChanged as they were.
    Settings settings = m_settings;
    settings.savedBy = user;
    settings.savedAt = stamp;
    const QString reason = writeSettings(settingsPath(m_folder), settings);
    if (reason.isEmpty()) {
        m_settings = settings;
        m_settingsChanged = false;
    }
    return reason;
}

QString PlanSession::save(const QString& user, const QDateTime& now) {
    // Over a damaged file the user is asked first; declining leaves the file untouched and returns
    // the reason.
    if (m_damaged && !Prompter::current().question(
                         planFile() + QStringLiteral(" ist beschädigt. Durch den gezeigten Plan ersetzen?")))
        return QStringLiteral("Nicht gespeichert: die beschädigte Datei bleibt, wie sie ist.");
    Plan plan = m_plan;
    plan.savedBy = user;
    plan.savedAt = savedStamp(now);
    QString reason = writePlan(planPath(m_folder, m_date), plan);
    if (!reason.isEmpty())
        return reason;
    // The session takes over the saved plan only after writePlan succeeds. If the settings then
    // fail, the plan stays saved but m_dirty stays true, so the window still shows unsaved
    // changes.
    m_plan = plan;
    m_found = true;
    m_damaged = false;
    m_fromTemplate = false;
    reason = saveSettings(user, plan.savedAt);
    if (!reason.isEmpty())
        return QStringLiteral("Plan gespeichert, die Verluste nicht: ") + reason;
    m_dirty = false;
    return {};
}

QString PlanSession::saveTemplate(const QString& user, const QDateTime& now) {
    Plan plan = m_plan;
    plan.savedBy = user;
    plan.savedAt = savedStamp(now);
    // Saving a template changes none of the session's flags: the shown plan keeps its source and
    // dirty state.
    QString reason = writePlan(templatePath(m_folder, m_date.dayOfWeek()), plan);
    if (!reason.isEmpty())
        return reason;
    reason = saveSettings(user, plan.savedAt);
    if (!reason.isEmpty())
        return QStringLiteral("Vorlage gespeichert, die Verluste nicht: ") + reason;
    return {};
}

Printout PlanSession::printout(const QString& workspace) const {
    Printout printout;
    printout.workspace = workspace;
    // The printout points into m_day and m_result, so it must be used before the session reopens
    // or recomputes.
    printout.day = &m_day;
    printout.result = &m_result;
    printout.mixerKg = mixerKg();
    QString state = sourceText();
    // sourceText is never empty, so its first character can be capitalised without a check.
    state[0] = state[0].toUpper();
    printout.state = QStringLiteral("Plan: ") + state;
    printout.overviewLines.append(ordersText());
    allergens::AllergenFile file;
    const QString allergenPath = allergens::AllergenFile::pathIn(m_folder);
    // The allergen file is loaded anew for each printout. A damaged file adds a line to the
    // overview, and the rollup is still built from what was loaded.
    if (file.load(allergenPath) == allergens::AllergenFile::Status::Damaged)
        printout.overviewLines.append(allergens::AllergenFile::damagedLine(allergenPath));
    allergens::Rollup rollup(*m_graph, file);
    // One entry is added per product, in the order of m_day.products.
    for (const Product& product : m_day.products)
        printout.allergenLines.push_back(allergens::viewLines(rollup.ofRecipe(product.recipe)));
    return printout;
}

} // namespace planning
