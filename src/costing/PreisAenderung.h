#pragma once
#include "costing/PriceChange.h"

#include <QDialog>

class FigureTable;
class QLabel;
class QPushButton;

// "Preisänderung": what new prices do to every recipe, per piece, before they are saved. "Speichern"
// accepts, "Abbrechen" leaves the prices as they were.
class PreisAenderung : public QDialog {
    Q_OBJECT
public:
    PreisAenderung(const costing::PriceChange& change, const QStringList& priceLines,
                   QWidget* parent = nullptr);

    // Shows what `added` would change in the workspace's recipes and saves them into `file` (the
    // workspace's "Preise.ini", read before) when the person says so. True when they were saved;
    // a failed save says why in a message.
    static bool confirmAndSave(QWidget* parent, const QString& recipeFolder, costing::PriceFile& file,
                               const std::vector<costing::PriceRecord>& added);

    FigureTable* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }
    QPushButton* saveButton() const { return m_save; }

private:
    FigureTable* m_table;
    QLabel* m_summary;
    QPushButton* m_save;
};
