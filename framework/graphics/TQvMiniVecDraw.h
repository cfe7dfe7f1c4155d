// TQvMiniVecDraw: the vector drawing interpreter (glyphs, carets, underlines).
// One per process: the application object makes it at the first display-mode
// set-up, calibrates it, and the framework deletes it at shut-down. The
// framework core uses only what is declared here; the graphics subsystem
// defines it.
#ifndef VELM_FRAMEWORK_GRAPHICS_TQVMINIVECDRAW_H
#define VELM_FRAMEWORK_GRAPHICS_TQVMINIVECDRAW_H

class TQvMiniVecDraw {
public:
    TQvMiniVecDraw();
    virtual ~TQvMiniVecDraw();
    // Chooses the line end offsets for the running device.
    void Calibrate();
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TQVMINIVECDRAW_H
