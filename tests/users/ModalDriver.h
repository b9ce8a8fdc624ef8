#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// Acts on modal dialogs as they come up: each step runs once a dialog of its class is on top,
// also inside the nested loops that a step itself opens.
class ModalDriver {
public:
    ModalDriver() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(0);
    }
    ~ModalDriver() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog steps were not reached"; }

    template <typename D> ModalDriver& on(std::function<void(D*)> step) {
        m_steps.push_back({[](QWidget* top) { return qobject_cast<D*>(top) != nullptr; },
                           [step](QWidget* top) { step(qobject_cast<D*>(top)); }});
        return *this;
    }

private:
    void poll() {
        QWidget* top = QApplication::activeModalWidget();
        // The dialog a step is queued for stays on top until the step runs: it gets no second step.
        if (!top || !top->isVisible() || m_stepQueued)
            return;
        if (m_steps.empty() || !m_steps.front().matches(top)) {
            // A dialog no step expects would block the test for good. Counted from the moment it
            // came on top, so that a slow machine never turns an expected dialog away.
            if (top != m_unexpected) {
                m_unexpected = top;
                m_clock.restart();
            } else if (m_clock.elapsed() > kGiveUpMs) {
                ADD_FAILURE() << "unexpected dialog " << top->metaObject()->className();
                if (auto* dialog = qobject_cast<QDialog*>(top))
                    dialog->reject();
            }
            return;
        }
        // Run outside this timer's handler: a timer does not fire again while its handler runs, and
        // the step may open the next dialog.
        QPointer<QWidget> target(top);
        auto run = std::move(m_steps.front().run);
        m_steps.pop_front();
        m_stepQueued = true;
        QMetaObject::invokeMethod(
            &m_timer,
            [this, target, run] {
                // Cleared first: dialogs the step opens are handled while it runs.
                m_stepQueued = false;
                if (target)
                    run(target);
            },
            Qt::QueuedConnection);
    }

    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> run;
    };

    static constexpr qint64 kGiveUpMs = 20000;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_unexpected;
    std::deque<Step> m_steps;
    bool m_stepQueued = false;
};
