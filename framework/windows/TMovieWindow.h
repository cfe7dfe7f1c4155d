// TMovieWindow: a movie played over the play area in native child windows
// of the main window (not a TWindow). The window script host owns at most
// one. Declared here with what the host uses; the movie code defines it.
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

private:
    TMovieWindow(const TMovieWindow&) = delete;
    TMovieWindow& operator=(const TMovieWindow&) = delete;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TMOVIEWINDOW_H
