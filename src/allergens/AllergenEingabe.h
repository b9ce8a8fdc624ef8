#pragma once
#include "allergens/AllergenFile.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// Allergens per raw material of one workspace: every raw material of its recipes, 14 tick boxes
// for "enthält" and 14 for "Spuren" with the kinds of cereal and nut, the name rules' suggestion
// ticked and marked until a person confirms it. OK writes "Allergene.ini".
class AllergenEingabe : public QDialog {
    Q_OBJECT
public:
    // `recipeFolder` is the workspace's folder, ending in "/".
    explicit AllergenEingabe(const QString& recipeFolder, QWidget* parent = nullptr);
    ~AllergenEingabe() override;

    // Runs the dialog modally; true when OK wrote the file.
    static bool open(QWidget* parent, const QString& recipeFolder);

    QListWidget* materials() const { return m_list; }
    QCheckBox* containsBox(allergens::Allergen allergen) const { return m_contains[std::size_t(allergen)]; }
    QCheckBox* tracesBox(allergens::Allergen allergen) const { return m_traces[std::size_t(allergen)]; }
    QCheckBox* cerealBox(int kind) const { return m_cereals[std::size_t(kind)]; }
    QCheckBox* nutBox(int kind) const { return m_nuts[std::size_t(kind)]; }
    QPushButton* confirmButton() const { return m_confirm; }
    QLabel* stateLabel() const { return m_state; }
    QLabel* fileLabel() const { return m_fileLine; }

    void accept() override;

private:
    enum class Source { Entry, Suggestion, Unknown };
    struct Material {
        allergens::Entry entry; // what the boxes show
        Source source = Source::Unknown;
        bool touched = false; // written on OK
    };

    void buildControls();
    void fill();
    void showMaterial(int row);
    void boxesChanged();
    void confirm();
    allergens::Entry entryFromBoxes(const QString& name) const;
    QString itemText(const Material& material) const;
    QString stateText(const Material& material) const;

    QString m_path;
    allergens::AllergenFile m_file;
    std::vector<Material> m_materials;
    bool m_filling = false;

    QListWidget* m_list = nullptr;
    QLabel* m_fileLine = nullptr;
    QLabel* m_state = nullptr;
    std::array<QCheckBox*, allergens::kAllergenCount> m_contains{};
    std::array<QCheckBox*, allergens::kAllergenCount> m_traces{};
    std::array<QCheckBox*, allergens::kCerealCount> m_cereals{};
    std::array<QCheckBox*, allergens::kNutCount> m_nuts{};
    QPushButton* m_confirm = nullptr;
};
