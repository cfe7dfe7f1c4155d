// TMovieWindow: a movie played over the play area in native child windows
// of the main window (not a TWindow): a control host window holding the
// movie player control and, when the movie takes no input, a blocking
// window in front of it. While it plays the window system draws no frames.
// The window script host owns at most one. Defined by the Windows half
// (win32/TMovieWindow.cpp); the portable tests link a double.
#ifndef VELM_FRAMEWORK_WINDOWS_TMOVIEWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TMOVIEWINDOW_H

class TMovieWindow {
public:
    // Copies the file name; nothing plays yet.
    explicit TMovieWindow(const char* file);
    ~TMovieWindow();

    // Starts the movie; false when it cannot be played.
    bool Start(bool loop, bool translate, bool allowInput);
    // False when the player cannot tell (no player, host window gone).
    bool IsPlaying();
    // May be called more than once.
    void Stop();
    // Stop, then frees what the movie holds; the owner then deletes the
    // object.
    void Destroy();

    struct TState;

private:
    TMovieWindow(const TMovieWindow&) = delete;
    TMovieWindow& operator=(const TMovieWindow&) = delete;

    bool LoadMovie(bool loop, bool translate);
    // The player's major version (bits 16 to 23 of "FlashVersion"); 0 when
    // it cannot be read.
    int GetFlashVersion();
    // The control window still exists, so the control may be called.
    bool CanCall() const;

    char* mFile = nullptr;
    TState* mState = nullptr;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TMOVIEWINDOW_H
