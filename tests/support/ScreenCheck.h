#pragma once
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Every window fits the screen it is shown on: the window and every visible control inside the
// screen's free area and inside the window itself.
namespace screencheck {

// A child that a scroll area shows only in part is the scroll area's business.
inline bool insideScrolledContent(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            scroll && scroll->viewport() == w)
            return true;
    return false;
}

inline void expectOnScreen(QWidget* window, const char* what) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << what;
    QApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << what << ": window " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->isWindow() || insideScrolledContent(child, window))
            continue;
        const QRect global(child->mapToGlobal(QPoint(0, 0)), child->size());
        EXPECT_TRUE(screen.contains(global))
            << what << ": " << child->metaObject()->className() << " '" << child->objectName().toStdString()
            << "' at " << global.x() << "," << global.y() << " " << global.width() << "x" << global.height();
        // A child reaching out of its own window is cut off even on a large screen.
        EXPECT_TRUE(QRect(QPoint(0, 0), window->size())
                        .contains(QRect(child->mapTo(window, QPoint(0, 0)), child->size())))
            << what << ": " << child->metaObject()->className() << " '" << child->objectName().toStdString()
            << "' outside its window";
    }
}

} // namespace screencheck
