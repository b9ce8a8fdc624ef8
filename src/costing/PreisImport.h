#pragma once
#include "costing/PriceImport.h"

#include <QDialog>

class FigureTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// A supplier's price list (CSV) read into the workspace's prices: the person picks which columns
// hold name, pack and price, sees each row matched to a raw material (exact, a suggestion to
// confirm, ambiguous, none), chooses or confirms the raw material, and saves what is taken after the
// preview of what it changes ("Preisänderung"). Nothing is taken without a match the person accepted.
class PreisImport : public QDialog {
    Q_OBJECT
public:
    // `bytes` are the file's; `recipeFolder` the workspace's folder, ending in "/".
    PreisImport(const QString& path, const QByteArray& bytes, const QString& recipeFolder,
                const QString& user, QWidget* parent = nullptr);

    // Asks for the file and runs the dialog modally; true when prices were saved.
    static bool open(QWidget* parent, const QString& recipeFolder, const QString& user);

    const costing::priceimport::Import& import() const { return m_import; }
    QComboBox* nameColumnBox() const { return m_nameColumn; }
    QComboBox* packColumnBox() const { return m_packColumn; }
    QComboBox* priceColumnBox() const { return m_priceColumn; }
    QLineEdit* supplierEdit() const { return m_supplier; }
    QDateEdit* fromEdit() const { return m_from; }
    FigureTable* table() const { return m_table; }
    QComboBox* materialBox() const { return m_material; }
    QCheckBox* acceptBox() const { return m_accept; }
    QLabel* problemsLabel() const { return m_problems; }
    QPushButton* saveButton() const { return m_save; }

    // The text of a row's last column.
    static QString stateText(const costing::priceimport::Row& row);

    void accept() override;

private:
    void readRows();
    void showRows();
    void showRow();
    void materialChosen();
    void acceptToggled(bool on);

    QString m_folder;
    QString m_user;
    csv::Table m_csv;
    QStringList m_materials;
    costing::PriceFile m_file;
    costing::priceimport::Import m_import;
    bool m_filling = false;

    QComboBox* m_nameColumn = nullptr;
    QComboBox* m_packColumn = nullptr;
    QComboBox* m_priceColumn = nullptr;
    QLineEdit* m_supplier = nullptr;
    QDateEdit* m_from = nullptr;
    FigureTable* m_table = nullptr;
    QComboBox* m_material = nullptr;
    QCheckBox* m_accept = nullptr;
    QLabel* m_problems = nullptr;
    QLabel* m_fileLine = nullptr;
    QPushButton* m_save = nullptr;
};
