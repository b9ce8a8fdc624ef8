/*
 * Asks for one name in a line edit with OK and Cancel; workspaceName reads the text after exec,
 * and nothing is checked here.
 */
#include "users/neuegruppeanlegen.h"

#include "controls/ScreenPlacement.h"
#include "users/OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

neuegruppeanlegen::neuegruppeanlegen(QWidget* parent) : QDialog(parent), m_name(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Arbeitsbereich"));
    m_name->setObjectName(QStringLiteral("name"));
    QDialogButtonBox* buttons = okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(buttons);
    // Focus starts in the edit so typing goes there at once.
    m_name->setFocus();
    screenplacement::keepOnScreen(this);
}

QString neuegruppeanlegen::workspaceName() const { return m_name->text(); }
