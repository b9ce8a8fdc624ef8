#pragma once

class QCoreApplication;

// Qt's own texts (file and folder choosers, standard buttons) in German, whatever the system
// language: the program speaks German throughout. False when the translations are not installed.
bool installGermanQtTranslations(QCoreApplication& application);
