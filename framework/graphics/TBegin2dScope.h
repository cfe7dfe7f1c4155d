// TBegin2dScope: pairs TRenderer::Begin2d with TRenderer::End2d. Making one
// enters 2D drawing and remembers whether that succeeded; destroying it
// leaves 2D drawing only when it had entered it. Draw operations that draw
// in 2D (windows, the sprite tree's pixel hit test) open their section with
// one. The renderer is Windows only, and so is this scope's definition.
#ifndef VELM_FRAMEWORK_GRAPHICS_TBEGIN2DSCOPE_H
#define VELM_FRAMEWORK_GRAPHICS_TBEGIN2DSCOPE_H

class TBegin2dScope {
public:
    TBegin2dScope();
    ~TBegin2dScope();
    TBegin2dScope(const TBegin2dScope&) = delete;
    TBegin2dScope& operator=(const TBegin2dScope&) = delete;

    // Begin2d succeeded: 2D drawing is open until the scope ends.
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TBEGIN2DSCOPE_H
