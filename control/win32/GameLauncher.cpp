#include "control/win32/GameLauncher.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

#include "control/ExtractionPaths.h"
#include "platform/com/ComLayer.h"

namespace {
const char kCabinetResourceType[] = "GAME";
const char kCabinetResourceName[] = "DATA";
// SetupAPI notification: a file was found in the cabinet.
const UINT kNotifyFileInCabinet = SPFILENOTIFY_FILEINCABINET;  // 0x11
const DWORD kGamePollMs = 100;
const DWORD kRemoveRetryMs = 20;
const DWORD kRemoveGiveUpMs = 2000;
// A browser calls a page hung that does not answer for about 5 s: the
// page's thread answers while it waits (TPageReleaseWait), and all its
// games together get 4 s, each at least 1 s (a normal quit takes 0.1 to
// 0.7 s), so letting two stopped games go takes about 5 s.
const DWORD kDefaultQuitTimeoutMs = 4000;
const DWORD kDefaultMinimumQuitMs = 1000;
const DWORD kDefaultCleanupTimeoutMs = 5000;

TLauncherSystem gSystem = RealLauncherSystem();
// Numbers the extraction folders of this process.
std::atomic<uint32_t> gFolderSerial(0);

// Everything the launcher thread works with; it owns this block.
struct TLaunchJob {
    TLaunchProperties properties;
    HWND window;
    std::shared_ptr<TLauncherState> state;
    HMODULE module;  // pinned for the thread's lifetime
};

// The browser's program in its short form; its full path when no short form
// can be had (the command line then quotes it).
std::string BrowserShortPath() {
    char path[MAX_PATH + 1];
    const DWORD length = gSystem.getModuleFileName(nullptr, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return std::string();
    char shortPath[MAX_PATH + 1];
    const DWORD shortLength = gSystem.getShortPathName(path, shortPath, MAX_PATH + 1);
    if (shortLength == 0 || shortLength > MAX_PATH) return std::string(path, length);
    return std::string(shortPath, shortLength);
}

// Writes the cabinet resource of the module to path; false when there is none
// or it cannot be written.
bool WriteCabinet(HMODULE module, const std::string& path) {
    HRSRC resource = FindResourceA(module, kCabinetResourceName, kCabinetResourceType);
    if (resource == nullptr) return false;
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr || size == 0) return false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes, size, &written, nullptr);
    CloseHandle(file);
    return ok && written == size;
}

// Starts the game; the process handle on success (the thread handle is
// closed). The process is created suspended and recorded in the state before
// it runs, so a release at any moment finds it; it runs only when the control
// still wants it: *runs is false when it was ended before its first step.
HANDLE StartGame(const std::string& folder, const std::string& commandLine,
                 TLauncherState& state, bool* runs) {
    *runs = false;
    const std::string program = folder + kGameProgramName;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    std::memset(&info, 0, sizeof info);
    const DWORD major = gSystem.getVersion() & 0xFFu;
    BOOL created;
    if (major < 6) {
        created = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                 CREATE_SUSPENDED, nullptr, folder.c_str(), &startup, &info);
    } else {
        created = CreateProcessAsUserA(nullptr, program.c_str(), line.data(), nullptr, nullptr,
                                       FALSE, CREATE_SUSPENDED, nullptr, folder.c_str(), &startup,
                                       &info);
    }
    if (!created) return nullptr;
    if (gSystem.afterGameCreated != nullptr) gSystem.afterGameCreated(gSystem.context);
    // A stop that came while the process was made: it never runs.
    if (state.stopRequested) state.TerminateGame();
    if (state.SetProcess(info.hProcess)) {
        // A game that cannot be resumed would hold the launcher for good.
        if (ResumeThread(info.hThread) != static_cast<DWORD>(-1)) {
            *runs = true;
        } else {
            state.TerminateGame();
        }
    }
    CloseHandle(info.hThread);
    return info.hProcess;
}

void WaitForGameEnd(HANDLE process) {
    for (;;) {
        WaitForSingleObject(process, kGamePollMs);
        DWORD code = 0;
        if (!GetExitCodeProcess(process, &code) || code != STILL_ACTIVE) return;
    }
}

void RunLauncher(TLaunchJob* job) {
    TLauncherState& state = *job->state;
    const TGameCommandLineText made =
        MakeGameCommandLine(job->properties, reinterpret_cast<uintptr_t>(job->window),
                            job->properties.tpz.IsEmpty() ? BrowserShortPath() : std::string());
    for (const std::string& line : made.trace) gSystem.trace(line.c_str());
    const std::string& commandLine = made.line;

    char temp[MAX_PATH + 1];
    const DWORD tempLength = gSystem.getTempPath(MAX_PATH + 1, temp);
    std::string folder;
    if (tempLength != 0 && tempLength <= MAX_PATH) {
        RemoveStaleExtractFolders(temp);
        folder = CreateExtractFolder(temp);
    }

    if (!folder.empty()) {
        std::string cabinet;
        if (JoinExtractPath(folder, kCabinetFileName, &cabinet) &&
            WriteCabinet(job->module, cabinet)) {
            // Its result is not examined: a damaged archive shows as a game
            // that does not start.
            SetupIterateCabinetA(cabinet.c_str(), 0, CabinetFileCallback,
                                 const_cast<char*>(folder.c_str()));
        }
        if (gSystem.beforeGameStart != nullptr) gSystem.beforeGameStart(gSystem.context);
        HANDLE process = nullptr;
        if (!state.stopRequested && IsWindow(job->window)) {
            bool runs = false;
            process = StartGame(folder, commandLine, state, &runs);
            // A process ended before its first step is no game: the control
            // shows that the game cannot run.
            state.gameProcessStarted = runs;
        }
        if (IsWindow(job->window)) InvalidateRect(job->window, nullptr, TRUE);
        if (process != nullptr) {
            WaitForGameEnd(process);
            state.ClearProcess();
            CloseHandle(process);
        }
        RemoveExtractFolder(folder);
    }

    // The launcher's last access to the control's state; the window handle
    // was copied at the start.
    const HWND window = job->window;
    state.MarkFinished();
    if (IsWindow(window)) InvalidateRect(window, nullptr, TRUE);
}

DWORD WINAPI LauncherThread(LPVOID argument) {
    TLaunchJob* job = static_cast<TLaunchJob*>(argument);
    const HMODULE module = job->module;
    try {
        RunLauncher(job);
    } catch (...) {
        // Out of memory: the game cannot run; the control must not wait.
        job->state->MarkFinished();
    }
    delete job;
    velmcom::TComModule::Unlock();
    FreeLibraryAndExitThread(module, 0);
    return 0;
}
}  // namespace

// --- state -----------------------------------------------------------------------

TLauncherState::TLauncherState()
    : launcherStarted(false),
      gameProcessStarted(false),
      launcherFinished(false),
      stopRequested(false),
      mFinished(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      mProcess(nullptr),
      mTerminateRequested(false),
      mTerminated(false) {
    InitializeCriticalSection(&mLock);
}

TLauncherState::~TLauncherState() {
    if (mProcess != nullptr) CloseHandle(mProcess);
    if (mFinished != nullptr) CloseHandle(mFinished);
    DeleteCriticalSection(&mLock);
}

void TLauncherState::MarkFinished() {
    launcherFinished = true;
    if (mFinished != nullptr) SetEvent(mFinished);
}

bool TLauncherState::SetProcess(HANDLE process) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    EnterCriticalSection(&mLock);
    if (mProcess != nullptr) CloseHandle(mProcess);
    mProcess = copy;
    const bool mayRun = !mTerminateRequested;
    if (!mayRun && TerminateProcess(process, 1)) mTerminated = true;
    LeaveCriticalSection(&mLock);
    return mayRun;
}

void TLauncherState::ClearProcess() {
    EnterCriticalSection(&mLock);
    if (mProcess != nullptr) CloseHandle(mProcess);
    mProcess = nullptr;
    LeaveCriticalSection(&mLock);
}

HANDLE TLauncherState::DuplicateGameProcess() {
    HANDLE copy = nullptr;
    EnterCriticalSection(&mLock);
    if (mProcess != nullptr &&
        !DuplicateHandle(GetCurrentProcess(), mProcess, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        copy = nullptr;
    }
    LeaveCriticalSection(&mLock);
    return copy;
}

bool TLauncherState::TerminateGame() {
    EnterCriticalSection(&mLock);
    mTerminateRequested = true;
    const bool ended = mProcess != nullptr && TerminateProcess(mProcess, 1);
    if (ended) mTerminated = true;
    LeaveCriticalSection(&mLock);
    return ended;
}

// --- system --------------------------------------------------------------------

namespace {
void TraceToDebugger(const char* line) {
    const std::string text = std::string("Velmora2Web: ") + line + "\n";
    OutputDebugStringA(text.c_str());
}
}  // namespace

TLauncherSystem RealLauncherSystem() {
    TLauncherSystem system;
    system.getVersion = &GetVersion;
    system.getTempPath = &GetTempPathA;
    system.getModuleFileName = &GetModuleFileNameA;
    system.getShortPathName = &GetShortPathNameA;
    system.quitTimeoutMs = kDefaultQuitTimeoutMs;
    system.minimumQuitMs = kDefaultMinimumQuitMs;
    system.cleanupTimeoutMs = kDefaultCleanupTimeoutMs;
    system.beforeGameStart = nullptr;
    system.afterGameCreated = nullptr;
    system.context = nullptr;
    system.trace = &TraceToDebugger;
    return system;
}

const TLauncherSystem& GetLauncherSystem() { return gSystem; }
void SetLauncherSystem(const TLauncherSystem& system) { gSystem = system; }

// --- launcher --------------------------------------------------------------------

void StartGameLauncher(const TLaunchProperties& properties, HWND window,
                       const std::shared_ptr<TLauncherState>& state) {
    state->launcherStarted = true;
    HMODULE module = nullptr;
    // Pinned by an address inside it: the thread may outlive every object.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&LauncherThread), &module)) {
        state->MarkFinished();
        return;
    }
    TLaunchJob* job = new (std::nothrow) TLaunchJob{properties, window, state, module};
    if (job == nullptr) {
        FreeLibrary(module);
        state->MarkFinished();
        return;
    }
    velmcom::TComModule::Lock();  // a running launcher keeps the server loaded
    HANDLE thread = CreateThread(nullptr, 0, LauncherThread, job, 0, nullptr);
    if (thread == nullptr) {
        velmcom::TComModule::Unlock();
        delete job;
        FreeLibrary(module);
        state->MarkFinished();
        return;
    }
    CloseHandle(thread);
}

UINT CALLBACK CabinetFileCallback(PVOID context, UINT notification, UINT_PTR param1,
                                  UINT_PTR /*param2*/) {
    if (notification != kNotifyFileInCabinet) return NO_ERROR;
    FILE_IN_CABINET_INFO_A* info = reinterpret_cast<FILE_IN_CABINET_INFO_A*>(param1);
    const char* folder = static_cast<const char*>(context);
    if (info == nullptr || folder == nullptr || info->NameInCabinet == nullptr) return FILEOP_SKIP;
    std::string target;
    if (!IsSafeArchiveName(info->NameInCabinet) ||
        !JoinExtractPath(folder, info->NameInCabinet, &target) ||
        target.size() >= sizeof info->FullTargetName) {
        return FILEOP_SKIP;
    }
    std::memcpy(info->FullTargetName, target.c_str(), target.size() + 1);
    CreateDirectoryPath(info->FullTargetName);
    return FILEOP_DOIT;
}

void CreateDirectoryPath(const char* path) {
    const std::string text(path);
    for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
        const std::string prefix = text.substr(0, at + 1);
        if (GetFileAttributesA(prefix.c_str()) == INVALID_FILE_ATTRIBUTES) {
            CreateDirectoryA(prefix.c_str(), nullptr);
        }
    }
}

namespace {
// One attempt at deleting the folder (no trailing backslash) and all it holds.
bool DeleteFolderTree(const std::string& path) {
    std::vector<char> source(path.begin(), path.end());
    source.push_back('\0');
    source.push_back('\0');  // the list ends in two NULs
    SHFILEOPSTRUCTA operation;
    std::memset(&operation, 0, sizeof operation);
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.data();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;  // 0x414
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted &&
           GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// True when the process that made a folder at folderTime no longer runs:
// there is no such process, it has ended, or the number now belongs to a
// process started after the folder was made. A process that cannot be asked
// counts as running.
bool IsFolderOwnerGone(DWORD processId, const FILETIME& folderTime) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    bool gone = false;
    DWORD code = 0;
    FILETIME created, exited, kernel, user;
    if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) {
        gone = true;
    } else if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        gone = FileTimeValue(created) > FileTimeValue(folderTime);
    }
    CloseHandle(process);
    return gone;
}
}  // namespace

bool RemoveExtractFolder(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (path.empty()) return false;
    // Bounded by the clock: one attempt can itself take a while.
    const DWORD start = GetTickCount();
    for (;;) {
        if (DeleteFolderTree(path)) return true;
        if (GetTickCount() - start >= kRemoveGiveUpMs) return false;
        Sleep(kRemoveRetryMs);
    }
}

int RemoveStaleExtractFolders(const std::string& temp) {
    const std::string pattern = temp + kExtractFolderStem + "-*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    // Our own number gets the same check: a folder older than this process
    // is an earlier process's (a killed page's) that had the number before.
    int removed = 0;
    do {
        uint32_t processId = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            !ParseExtractFolderName(found.cFileName, &processId) ||
            !IsFolderOwnerGone(processId, found.ftCreationTime)) {
            continue;
        }
        std::string path;
        if (JoinExtractPath(temp, found.cFileName, &path) && DeleteFolderTree(path)) ++removed;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return removed;
}

std::string CreateExtractFolder(const std::string& temp) {
    const DWORD processId = GetCurrentProcessId();
    // A bounded search: the serial only grows, so a few tries find a new name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = ExtractFolderName(processId, ++gFolderSerial);
        std::string folder;
        if (!JoinExtractPath(temp, name + "\\", &folder)) return std::string();
        // Room for the files inside is checked per file.
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            // The temporary folder itself may be missing parts.
            CreateDirectoryPath(folder.c_str());
            const DWORD attributes = GetFileAttributesA(folder.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return folder;
            }
            return std::string();
        }
    }
    return std::string();
}
