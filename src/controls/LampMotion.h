#pragma once

// Frame by frame motion of the status lamp's icon. GUI-free so the sequences can be checked
// against tables; SStatusPic turns each frame into a picture.
namespace lamp {

enum Kind {
    RotateClockwise = 0,
    RotateCounterClockwise = 1,
    ScrollDown = 2,  // vertical, wraps around
    ScrollUp = 3,    // vertical the other way, wraps around
    ScrollRight = 4, // horizontal, wraps around
    ScrollLeft = 5,  // horizontal the other way, wraps around
    Swing = 6,       // rocks between +30 and -30 degrees
    ShakeSideways = 7,
    ShakeUpDown = 8,
};

// How to draw one frame from the original icon: rotate by `angle` degrees clockwise about the
// centre, then shift by (dx, dy) pixels. With `wrap` the shifted picture is drawn in two parts so
// that what leaves one edge comes in at the other. `draw` is false for unknown kinds.
struct Frame {
    bool draw = false;
    int angle = 0;
    int dx = 0;
    int dy = 0;
    bool wrap = false;

    bool operator==(const Frame&) const = default;
};

class Motion {
public:
    // `width` and `height` are the icon's size in pixels (used by the wrap-around kinds).
    Motion(int kind, int width, int height);

    // The next frame; the first call gives the first moved frame (angle 10 for swing, ...).
    Frame next();

    int kind() const { return m_kind; }

private:
    int m_kind;
    int m_width;
    int m_height;
    int m_value = 0;     // angle or offset
    int m_direction = 1; // for swing and shake
};

} // namespace lamp
