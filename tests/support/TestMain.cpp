#include <gtest/gtest.h>

#ifdef MEHLORA_GUI_TEST
#include <QApplication>
#else
#include <QCoreApplication>
#endif

// One application object per test executable; GUI tests get widgets on the offscreen platform.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef MEHLORA_GUI_TEST
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
