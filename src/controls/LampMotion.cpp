/*
 * Advances one of nine motions by a fixed step on each call. The current angle or offset is kept
 * between calls, and for swing and shake so is the direction. Each call turns that state into a
 * Frame.
 */
#include "controls/LampMotion.h"

namespace lamp {
namespace {
// Modulo that stays in [0, n) also for negative values; n <= 0 means no room to move.
int wrapInto(int value, int n) { return n > 0 ? ((value % n) + n) % n : 0; }
} // namespace

Motion::Motion(int kind, int width, int height) : m_kind(kind), m_width(width), m_height(height) {}

Frame Motion::next() {
    Frame frame;
    frame.draw = true;
    switch (m_kind) {
    case RotateClockwise:
        // Clockwise runs 10, 20 ... 350, 0; counter-clockwise below runs -10 ... -350, 0, because
        // % keeps the sign.
        m_value = (m_value + 10) % 360;
        frame.angle = m_value;
        break;
    case RotateCounterClockwise:
        m_value = (m_value - 10) % 360;
        frame.angle = m_value;
        break;
    case ScrollDown:
    case ScrollUp:
        // Offsets wrap within the height, or the width for horizontal kinds, so scrolling up from
        // 0 on a 40-pixel icon gives 35.
        m_value = wrapInto(m_value + (m_kind == ScrollDown ? 5 : -5), m_height);
        frame.dy = m_value;
        frame.wrap = true;
        break;
    case ScrollRight:
    case ScrollLeft:
        m_value = wrapInto(m_value + (m_kind == ScrollRight ? 5 : -5), m_width);
        frame.dx = m_value;
        frame.wrap = true;
        break;
    case Swing:
        // Turns after the step that passes +24 upwards or reaches -25 downwards: +-30 at the ends.
        m_value += 10 * m_direction;
        if (m_direction > 0 && m_value > 24)
            m_direction = -1;
        else if (m_direction < 0 && m_value <= -25)
            m_direction = 1;
        frame.angle = m_value;
        break;
    case ShakeSideways:
    case ShakeUpDown:
        m_value += 5 * m_direction;
        // Steps of 5 give 5, 10, then back through 0 to -10 and up again, so the shake spans +-10
        // pixels.
        if (m_direction > 0 && m_value > 9)
            m_direction = -1;
        else if (m_direction < 0 && m_value <= -10)
            m_direction = 1;
        (m_kind == ShakeSideways ? frame.dx : frame.dy) = m_value;
        break;
    default:
        frame.draw = false;
        break;
    }
    return frame;
}

} // namespace lamp
