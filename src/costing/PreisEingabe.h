#pragma once
#include "costing/PriceFile.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// A new price for a raw material of the workspace, with the price history it joins: price, pack,
// the weight of a litre or a piece, supplier and the day from which it holds. "Übernehmen" first
// shows which recipes change ("Preisänderung"), then saves the price under the logged-in user.
class PreisEingabe : public QDialog {
    Q_OBJECT
public:
    // `recipeFolder` is the workspace's folder, ending in "/"; `user` the logged-in Mehlora user.
    PreisEingabe(const QString& recipeFolder, const QString& user, const QString& material,
                 QWidget* parent = nullptr);

    // Runs the dialog modally on `material` (empty: the first); true when a price was saved.
    static bool open(QWidget* parent, const QString& recipeFolder, const QString& user,
                     const QString& material);

    QComboBox* materialBox() const { return m_material; }
    QListWidget* historyList() const { return m_history; }
    QLineEdit* priceEdit() const { return m_price; }
    QLineEdit* packEdit() const { return m_pack; }
    QLineEdit* unitWeightEdit() const { return m_unitWeight; }
    QLineEdit* supplierEdit() const { return m_supplier; }
    QDateEdit* fromEdit() const { return m_from; }
    QLabel* perKgLabel() const { return m_perKg; }
    QLabel* fileLabel() const { return m_fileLine; }
    QPushButton* takeButton() const { return m_take; }
    bool saved() const { return m_saved; }

private:
    void showMaterial();
    void fieldsChanged();
    costing::PriceRecord recordFromFields() const;
    void take();

    QString m_folder;
    QString m_user;
    costing::PriceFile m_file;
    bool m_saved = false;

    QComboBox* m_material = nullptr;
    QListWidget* m_history = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_pack = nullptr;
    QLabel* m_unitWeightCaption = nullptr;
    QLineEdit* m_unitWeight = nullptr;
    QLineEdit* m_supplier = nullptr;
    QDateEdit* m_from = nullptr;
    QLabel* m_perKg = nullptr;
    QLabel* m_fileLine = nullptr;
    QPushButton* m_take = nullptr;
};
