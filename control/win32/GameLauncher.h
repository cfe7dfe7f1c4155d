// The game launcher: the one worker thread a control starts when it first
// gets a window. It unpacks the cabinet the control carries into a folder of
// its own under the temporary folder, starts the game program there as a
// child of the control's window, waits for it to end and deletes the folder.
#ifndef VELM_CONTROL_WIN32_GAMELAUNCHER_H
#define VELM_CONTROL_WIN32_GAMELAUNCHER_H

#include <windows.h>
#include <setupapi.h>

#include <atomic>
#include <memory>
#include <string>

#include "control/GameCommandLine.h"

// What the control and its launcher share. The control holds one reference,
// the launcher thread another, so neither outlives what it reads. Each flag is
// written by one thread and read by the other; they only move forward:
// launcher-started -> game-process-started -> launcher-finished. The control
// sets stop-requested when it goes (release or deactivation): a launcher that
// has not started the game yet then starts none.
class TLauncherState {
public:
    TLauncherState();
    ~TLauncherState();
    TLauncherState(const TLauncherState&) = delete;
    TLauncherState& operator=(const TLauncherState&) = delete;

    std::atomic<bool> launcherStarted;
    std::atomic<bool> gameProcessStarted;
    std::atomic<bool> launcherFinished;
    std::atomic<bool> stopRequested;

    // Signalled together with launcher-finished (manual reset).
    HANDLE GetFinishedEvent() const { return mFinished; }
    void MarkFinished();

    // The game's process, recorded while it is still suspended (before it
    // can make a window that could be asked to quit); the state keeps its own
    // handle. False when the game must not run: it was ended at once, because
    // TerminateGame or a stop came first.
    bool SetProcess(HANDLE process);
    void ClearProcess();
    // Ends the game's process if one is recorded; true when one was ended. A
    // process recorded later is ended as it is recorded.
    bool TerminateGame();
    // A handle of its own to the game's process (the caller closes it), or
    // null when none is recorded.
    HANDLE DuplicateGameProcess();

    // Test seam, read by tests only: true once TerminateGame ended a process
    // (the game did not quit by itself).
    bool TestSeamGameWasTerminated() const { return mTerminated; }

private:
    HANDLE mFinished;
    CRITICAL_SECTION mLock;
    HANDLE mProcess;
    bool mTerminateRequested;
    std::atomic<bool> mTerminated;
};

// The platform calls a test replaces.
struct TLauncherSystem {
    // GetVersion: the low byte is the major version (6 and up start the game
    // with CreateProcessAsUserA).
    DWORD (WINAPI* getVersion)();
    // GetTempPathA.
    DWORD (WINAPI* getTempPath)(DWORD size, LPSTR buffer);
    // How long a page's thread waits for the games of the controls it lets
    // go in one go (one bound for all of them, TPageReleaseWait) before it
    // ends those that have not quit; the least time each game gets from its
    // own quit; then how long for the launcher's clean-up after a game was
    // ended. The quit timeout also bounds the destruction of the control's
    // window: a game that holds it (its window no longer answers) is ended
    // then.
    DWORD quitTimeoutMs;
    DWORD minimumQuitMs;
    DWORD cleanupTimeoutMs;
    // GetModuleFileNameA and GetShortPathNameA: the browser's path for
    // "-host=".
    DWORD (WINAPI* getModuleFileName)(HMODULE module, LPSTR buffer, DWORD size);
    DWORD (WINAPI* getShortPathName)(LPCSTR path, LPSTR buffer, DWORD size);
    // Called by the launcher just before it looks at the window and starts
    // the game (tests destroy the window here), and just after the game's
    // process was created, still suspended; null for none.
    void (*beforeGameStart)(void* context);
    void (*afterGameCreated)(void* context);
    void* context;
    // Writes one line of the launcher's trace (a page value changed or left
    // off); the real one hands it to the debugger's output.
    void (*trace)(const char* line);
};

// The system in force (the real one unless a test set another).
const TLauncherSystem& GetLauncherSystem();
void SetLauncherSystem(const TLauncherSystem& system);
// The real platform calls and timeouts.
TLauncherSystem RealLauncherSystem();

// Starts the launcher thread for a control: the properties were copied on the
// browser thread, window is the control's window (possibly null). Sets
// launcher-started. When the thread cannot be started, the launcher counts as
// finished at once. The module stays loaded until the thread has ended.
void StartGameLauncher(const TLaunchProperties& properties, HWND window,
                       const std::shared_ptr<TLauncherState>& state);

// SetupAPI file callback of the unpacking; context is the folder text
// (ending in a backslash). Unsafe or over-long names are skipped.
UINT CALLBACK CabinetFileCallback(PVOID context, UINT notification, UINT_PTR param1,
                                  UINT_PTR param2);

// Creates every missing folder on the path, up to its last backslash.
void CreateDirectoryPath(const char* path);

// Deletes the folder and all it holds, retrying every 20 ms for up to 2 s
// while files are still held; true when it is gone.
bool RemoveExtractFolder(const std::string& folder);

// Finds, creates and answers a fresh extraction folder under temp (ending in
// a backslash): "<temp>qv_Velmora2Web.1.0.0.10-<pid>-<n>\". Empty on failure.
std::string CreateExtractFolder(const std::string& temp);

// Removes the extraction folders under temp (ending in a backslash) that
// processes no longer running left behind (a browser ended mid-game, a file
// that was held): the process of the folder's name is gone, or was started
// after the folder was made (its number was used again: also this process's
// own number, which a new page often gets again). One attempt each: a
// folder whose files are still held stays for a later launch. Answers how
// many were removed.
int RemoveStaleExtractFolders(const std::string& temp);

#endif  // VELM_CONTROL_WIN32_GAMELAUNCHER_H
