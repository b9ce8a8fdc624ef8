#pragma once
#include "planning/PlanSession.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class Catalogue;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStringListModel;
class QTableWidget;
class QTableWidgetItem;

// "Produktionsplan": the products of a day with the pieces per weighing row of the plan and of each
// branch, what they come to in dough and mixer batches, the intermediates made for them, and every
// line that could not be used. Reading and printing need no login; saving a plan or a template does.
class Produktionsplan : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The Mehlora user who logs in to save; nothing when the login was cancelled.
        std::function<std::optional<QString>(QWidget* parent)> login;
        // The day's raw material cost as the window shows it to a logged-in user; none without
        // prices. The printed plan never carries a price.
        std::function<QString(const planning::Result& result, const QDate& day)> costLine;
    };

    // The catalogue must outlive the window.
    Produktionsplan(const Catalogue& catalogue, const QString& programFolder, const QString& workspace,
                    double defaultMixerKg, const QDate& day, const QFont& font, Hooks hooks,
                    QWidget* parent = nullptr);
    ~Produktionsplan() override;

    // Opens the window for the day after today.
    static void open(QWidget* parent, const Catalogue& catalogue, const QString& programFolder,
                     const QString& workspace, double defaultMixerKg, const QFont& font, Hooks hooks);

    planning::PlanSession& session() { return m_session; }

    // Controls, for tests.
    QDateEdit* dateEdit() const { return m_date; }
    QLineEdit* mixerEdit() const { return m_mixer; }
    QComboBox* recipeBox() const { return m_recipe; }
    QTableWidget* productTable() const { return m_products; }
    QTableWidget* intermediateTable() const { return m_intermediates; }
    QListWidget* problemList() const { return m_problems; }
    QLabel* sourceLabel() const { return m_source; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* templateButton() const { return m_saveTemplate; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* costButton() const { return m_costs; }
    QLabel* costLabel() const { return m_costLine; }

    // The column of the plan's own pieces, and of the loss, in the product table.
    static constexpr int kOwnColumn = 2;
    int lossColumn() const;
    int doughColumn() const;

    void print();
    void savePlan();
    void saveTemplate();
    void addRecipe();
    void removeProduct();
    void showCosts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openDay(const QDate& date);
    void dayChosen(const QDate& date);
    void fillProducts();
    void showFigures();
    void productEdited(QTableWidgetItem* item);
    void intermediateEdited(QTableWidgetItem* item);
    void mixerEdited();
    void recipeTyped(const QString& text);
    bool mayLeave();
    std::optional<QString> logIn();
    void fit();

    planning::PlanSession m_session;
    const Catalogue& m_catalogue;
    QString m_programFolder;
    QString m_workspace;
    Hooks m_hooks;
    QFont m_font;
    QStringList m_sortedNames;
    bool m_filling = false;
    bool m_loggedIn = false; // costs are shown from the first login in this window on

    QDateEdit* m_date;
    QLineEdit* m_mixer;
    QComboBox* m_recipe;
    QStringListModel* m_recipeNames;
    QPushButton* m_add;
    QPushButton* m_remove;
    QTableWidget* m_products;
    QTableWidget* m_intermediates;
    QListWidget* m_problems;
    QLabel* m_source;
    QLabel* m_status;
    QPushButton* m_print;
    QPushButton* m_save;
    QPushButton* m_saveTemplate;
    QPushButton* m_close;
    QPushButton* m_costs;
    QLabel* m_costLine;
};
