#pragma once
#include "editor/EditorLists.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class RecipePictureFrame;
class SButton;

// The recipe editor (dialog 145): creates, changes, saves, renames, deletes into the archive and
// gives pictures to the recipes of one workspace. The rules live in EditorRules, BaseRecipes and
// RecipeArchive; this class reads the controls, calls them and shows the result.
class RezeptEingabe : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kNameBox = 1016,
        kBaseBox = 1018,
        kIngredientBox = 1020,
        kAddPicture = 1023,
        kDeletePicture = 1024,
        kPictureFrame = 1025,
        kNotesBox = 1026,
        kWeighingBox = 1027,
        kCreatedText = 1028,
        kTolerance = 1029,
        kInfoBox = 1030,
        kSave = 1019,
        kDelete = 1021,
        kLeave = 1022,
        kShare = 1044,
        kAllergens = 1045,
        kCosting = 1046,
    };
    // Opens the sharing dialog for the editor and the recipe's picture (empty when unsaved).
    using ShareOpener = std::function<int(RezeptEingabe& editor, const QString& picturePath)>;
    using Opener = std::function<bool(QWidget* parent, const QFont& font, const QString& programFolder,
                                      const QString& workspace, const QString& user)>;

    RezeptEingabe(const QString& programFolder, const QString& workspace, const QString& user,
                  QWidget* parent = nullptr);
    ~RezeptEingabe() override;

    // Runs the editor modally; true when it was closed with "Verlassen".
    static Opener opener(ShareOpener share = {});

    void setShareOpener(ShareOpener share) { m_share = std::move(share); }

    // `loadIntoEditor` on an index of the recipe list: 0 loaded, 1 not a recipe file, 2 cannot be
    // opened, 3 base recipe not a recipe file, 4 base recipe missing.
    int loadIntoEditor(int index);

    const EditorLists& lists() const { return m_lists; }
    // Texts as the program holds them (lines end in CR LF or CR).
    const QString& user() const { return m_user; }
    const QString& infoText() const { return m_infoText; }
    const QString& createdText() const { return m_createdText; }
    const QString& picturePath() const { return m_picturePath; }
    bool saveIsGreen() const;

    QComboBox* nameBox() const { return m_nameBox; }
    QComboBox* baseBox() const { return m_baseBox; }
    QPlainTextEdit* weighingBox() const { return m_weighingBox; }
    QPlainTextEdit* ingredientBox() const { return m_ingredientBox; }
    QPlainTextEdit* notesBox() const { return m_notesBox; }
    QLineEdit* toleranceEdit() const { return m_tolerance; }
    RecipePictureFrame* pictureFrame() const { return m_picture; }
    SButton* button(ControlId id) const;
    SButton* versionsButton() const { return m_versionsButton; }
    // Ticked: the recipe is left out of the counter's allergen list.
    QCheckBox* notSoldBox() const { return m_notSold; }

    static QColor greenMark() { return QColor(124, 252, 0); }
    static QColor redMark() { return QColor(255, 64, 64); }
    static QColor shareColour() { return QColor(255, 228, 181); }
    // The other buttons: a face a shade darker than the dialog, so that they read as buttons.
    static QColor plainFace() { return QColor(218, 220, 224); }

Q_SIGNALS:
    // The background listing of the recipes that build on a base recipe has been shown.
    void dependantsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void scan();
    void refillNames();
    void setInfo(const QString& text);
    void setChanged(bool changed);
    void setBoxText(QPlainTextEdit* box, const QString& text);
    void fillBaseBox(const QStringList& names, const QString& selected);
    // The item chosen in the name box, if any; an edit text equal to an item counts as chosen.
    std::optional<QString> selectedName() const;
    QString chosenBase() const;
    QString pictureTarget(const QString& name) const;

    void nameEdited(const QString& text);
    void namePicked(int row);
    void nameBoxLeft();
    void baseChosen(int row);
    void save();
    void addPicture();
    void deletePicture();
    void archiveRecipe();
    void notesLeft();
    void ingredientsEntered();
    void share();
    void showVersions();
    void showCosting();

    EditorLists m_lists;
    QString m_user;
    QString m_infoText;
    QString m_createdText;
    QString m_picturePath;
    QString m_loadedBase;
    ShareOpener m_share;
    bool m_filling = false;    // programmatic changes of the controls
    QStringList m_sortedNames; // chooser order, taken at each scan
    QStringList m_sortedBaseNames;
    bool m_movingFocus = false; // save moves the focus and runs the leave handler itself

    QComboBox* m_nameBox;
    QComboBox* m_baseBox;
    QPlainTextEdit* m_weighingBox;
    QPlainTextEdit* m_ingredientBox;
    QPlainTextEdit* m_notesBox;
    QLineEdit* m_tolerance;
    QPlainTextEdit* m_info;
    RecipePictureFrame* m_picture;
    QLabel* m_created;
    SButton* m_addPicture;
    SButton* m_deletePicture;
    SButton* m_save;
    SButton* m_delete;
    SButton* m_leave;
    SButton* m_shareButton;
    SButton* m_allergens;
    SButton* m_costing;
    SButton* m_versionsButton;
    QCheckBox* m_notSold;
};
