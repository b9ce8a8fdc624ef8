#pragma once

class QDialog;
class QDialogButtonBox;

// "OK" (default) and "Abbrechen", wired to accept and reject of the dialog.
QDialogButtonBox* okCancelButtons(QDialog* dialog);
