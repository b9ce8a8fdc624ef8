#pragma once
#include "costing/CostWalk.h"
#include "costing/SalePricing.h"

#include <QDialog>

class FigureTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Kalkulation" of the editor: what the recipe costs in raw materials per kilogram of dough and per
// piece of each weighing row, each raw material with its share, those without a price, and the
// selling price of a piece with its VAT rate and the Wareneinsatz. For the logged-in user only: the
// editor opens it, and a price or selling price saved here names that user.
class Kalkulation : public QDialog {
    Q_OBJECT
public:
    // `recipeFolder` is the workspace's folder, ending in "/"; `recipe` a recipe of it.
    Kalkulation(const QString& recipeFolder, const QString& recipe, const QString& user,
                QWidget* parent = nullptr);

    static void open(QWidget* parent, const QString& recipeFolder, const QString& recipe,
                     const QString& user);

    QLabel* costLabel() const { return m_cost; }
    QLabel* piecesLabel() const { return m_pieces; }
    QLabel* missingLabel() const { return m_missing; }
    QLabel* fileLabel() const { return m_fileLine; }
    FigureTable* table() const { return m_table; }
    QLineEdit* grossEdit() const { return m_gross; }
    QComboBox* vatBox() const { return m_vat; }
    QComboBox* pieceBox() const { return m_piece; }
    QLabel* marginLabel() const { return m_margin; }
    QPushButton* priceButton() const { return m_priceButton; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* saveSaleButton() const { return m_saveSale; }

private:
    void load();
    void showCost();
    costing::SalePrice saleFromFields() const;
    void saleChanged();
    void saveSale();
    void changePrice();
    void importList();

    QString m_folder;
    QString m_recipe;
    QString m_user;
    costing::PriceFile m_file;
    costing::RecipeCost m_recipeCost;
    bool m_filling = false;

    QLabel* m_fileLine = nullptr;
    QLabel* m_cost = nullptr;
    QLabel* m_pieces = nullptr;
    QLabel* m_missing = nullptr;
    FigureTable* m_table = nullptr;
    QPushButton* m_priceButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QLineEdit* m_gross = nullptr;
    QComboBox* m_vat = nullptr;
    QComboBox* m_piece = nullptr;
    QLabel* m_margin = nullptr;
    QPushButton* m_saveSale = nullptr;
};
