// Start-up of the main window on 5,000 recipes against a bare window with the same controls,
// and the cost of one keystroke in the amount field on a 60-line recipe.
#include "BenchSupport.h"

#include "app/CMehloraDlg.h"
#include "platform/Paths.h"
#include "recipes/RecipeFile.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace {

void writeWorkspace(const QString& program, int count, int lines) {
    const QString folder = program + QStringLiteral("KW-Rezepte/Backstube/");
    QDir().mkpath(folder + QStringLiteral("Grund"));
    recipefile::RecipeTexts texts;
    for (int i = 0; i < lines; ++i)
        texts.ingredientText += QStringLiteral("Zutat %1#%2\n").arg(i).arg(100 + i);
    texts.weighingText = QStringLiteral("Brötchen#60#2\nSemmel#65\n");
    texts.notesText = QStringLiteral("Mohn 1#4\nSesam 2#5\n");
    texts.toleranceText = QStringLiteral("1.5");
    const QDateTime at(QDate(2026, 1, 1), QTime(4, 0));
    for (int i = 0; i < count; ++i)
        recipefile::writeRecipeFile(folder + QStringLiteral("Rezept %1.mlr").arg(i), texts, at);
    // Notes of a shared recipe grown large: about 140,000 characters with 12,000 calculations.
    texts.notesText.clear();
    for (int i = 0; i < 6000; ++i)
        texts.notesText += QStringLiteral("Mohn 1#4 kg\nSesam 2#5 kg\n");
    recipefile::writeRecipeFile(folder + QStringLiteral("Lange Notizen.mlr"), texts, at);
    QFile prefs(program + QStringLiteral("Prefs.ini"));
    if (prefs.open(QIODevice::WriteOnly))
        prefs.write("\xEF\xBB\xBF[Einstellungen]\nAktuelleGruppe:=\"Backstube\";\n");
}

// A 60-line dough with flour and liquids, and the baker's percentages and a 12 kg mixer switched on:
// amounts of 10 to 16 kg fit the mixer or not, so the batch column comes and goes.
void switchOnExtraColumns(const QString& program) {
    recipefile::RecipeTexts texts;
    for (int i = 0; i < 60; ++i) {
        const char* kind = i % 3 == 0 ? "Weizenmehl" : i % 3 == 1 ? "Wasser" : "Zutat";
        texts.ingredientText += QStringLiteral("%1 %2#%3\n").arg(QString::fromUtf8(kind)).arg(i).arg(100 + i);
    }
    texts.weighingText = QStringLiteral("Brötchen#60#2\nSemmel#65\n");
    texts.notesText = QStringLiteral("Mohn 1#4\nSesam 2#5\n");
    texts.toleranceText = QStringLiteral("1.5");
    recipefile::writeRecipeFile(program + QStringLiteral("KW-Rezepte/Backstube/Bäckerprozente.mlr"), texts,
                                QDateTime(QDate(2026, 1, 1), QTime(4, 0)));
    SSaveIni store(program + prefs::kFileName);
    store.load();
    store.setIntValue(prefs::kBakersPercent.section, prefs::kBakersPercent.key, 1, false);
    store.setValue(prefs::kMixerCapacity.section, prefs::kMixerCapacity.key, QStringLiteral("12"), true);
}

// Runs once the event loop turns: the window is up and the chooser takes keys.
void reportReadyAndQuit() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("ready %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    QCoreApplication::quit();
}

// A window with the same controls in the same font, and nothing behind them: the two choosers,
// both lists with their columns, the amount and piece edits, the labels, and plain widgets where
// the picture and the lamp stand.
int bareWindow() {
    QWidget window;
    QFont font(QStringLiteral("MS Shell Dlg 2"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(18);
    window.setFont(font);
    auto* chooser = new QComboBox(&window);
    chooser->setEditable(true);
    new QComboBox(&window);
    auto* weighing = new QTableWidget(0, 4, &window);
    weighing->setHorizontalHeaderLabels({QStringLiteral("Stück"), QStringLiteral("Artikel"),
                                         QStringLiteral("Menge"), QStringLiteral("Einwaage")});
    auto* ingredients = new QTableWidget(0, 2, &window);
    ingredients->setHorizontalHeaderLabels({QStringLiteral("Rohstoff"), QStringLiteral("Gewicht")});
    new QLineEdit(&window);
    new QLineEdit(weighing->viewport());
    for (const char* text : {"Notizen", "", "Menge\n in KG", "", "", ""})
        new QLabel(QString::fromUtf8(text), &window);
    new QWidget(&window); // picture
    new QWidget(&window); // lamp
    int y = 0;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setGeometry(10, y, 600, 40);
        y += 45;
    }
    window.resize(1040, 790);
    window.show();
    chooser->setFocus();
    QTimer::singleShot(0, qApp, reportReadyAndQuit);
    return QApplication::exec();
}

int mainWindow(const QString& program) {
    QDir::setCurrent(program);
    paths::setProgramFolder(program);
    CMehloraDlg window;
    window.initialise();
    QTimer::singleShot(0, qApp, reportReadyAndQuit);
    return QApplication::exec();
}

// From the start of the process to the moment its event loop runs with the chooser focused, read
// on the machine's monotonic clock, which parent and child share. Tearing down is not part of it.
double processOnceMs(const QString& self, const QStringList& arguments) {
    QProcess process;
    const auto start = std::chrono::steady_clock::now();
    process.start(self, arguments);
    process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    const qsizetype at = output.indexOf("ready ");
    if (at < 0) {
        std::fprintf(stderr, "no start-up time from %s\n", qPrintable(arguments.join(u' ')));
        std::exit(1);
    }
    const long long ready = output.mid(at + 6).trimmed().toLongLong();
    return (ready - std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) /
           1e6;
}

// The fastest start of each program, started in turns. A start is only ever slowed by the machine,
// never sped up: on this virtual machine a stall of some 25 ms lands on every other start, on
// either program, so medians came out 0.9x or 1.5x by the phase of that stall alone.
std::pair<double, double> processPairMs(const QString& self, const QStringList& first,
                                        const QStringList& second) {
    // One start of each first, unmeasured: both then find the program and its libraries in memory.
    processOnceMs(self, first);
    processOnceMs(self, second);
    double a = std::numeric_limits<double>::max();
    double b = std::numeric_limits<double>::max();
    for (int i = 0; i < 15; ++i) {
        a = std::min(a, processOnceMs(self, first));
        b = std::min(b, processOnceMs(self, second));
    }
    return {a, b};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) == QStringLiteral("bare"))
        return bareWindow();
    if (arguments.value(1) == QStringLiteral("window"))
        return mainWindow(arguments.value(2));

    QTemporaryDir tmp;
    const QString program = tmp.path() + u'/';
    writeWorkspace(program, 5000, 60);
    // The 5,000 files just written go to disk before the clock runs, not while the window reads them.
    ::sync();
    const QString self = QApplication::applicationFilePath();
    const auto [bare, full] =
        processPairMs(self, {QStringLiteral("bare")}, {QStringLiteral("window"), program});
    printRatio("start-up on 5,000 recipes vs bare window", full, bare, 1.3);

    QDir::setCurrent(program);
    paths::setProgramFolder(program);
    CMehloraDlg window;
    window.initialise();
    const auto keystrokeMs = [&](const QString& recipe) {
        const int index = window.chooser()->findText(recipe);
        window.chooser()->setCurrentIndex(index);
        Q_EMIT window.chooser()->activated(index);
        QApplication::processEvents();
        std::vector<double> keystrokes;
        for (int i = 0; i < 41; ++i) {
            const QString amount = QString::number(10 + i % 7);
            keystrokes.push_back(medianMs(1, [&] {
                window.amountEdit()->setText(amount);
                window.repaint();
            }));
        }
        std::sort(keystrokes.begin(), keystrokes.end());
        return keystrokes[keystrokes.size() / 2];
    };
    const auto report = [&](const QString& recipe, const char* label) {
        const double median = keystrokeMs(recipe);
        std::printf("%-44s %9.3f ms median (limit 5 ms) %s\n", label, median, median < 5.0 ? "ok" : "OVER");
    };
    report(QStringLiteral("Rezept 1"), "keystroke in the amount field, 60 lines");
    report(QStringLiteral("Lange Notizen"), "keystroke, notes with 12,000 calculations");
    switchOnExtraColumns(program);
    window.initialise();
    report(QStringLiteral("Bäckerprozente"), "keystroke, 60 lines with % and mixer columns");
    return 0;
}
