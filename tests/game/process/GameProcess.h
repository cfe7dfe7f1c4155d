// The game program as a whole process, for the process tests and the start-up
// bench: a scratch folder holding a copy of the program's test build and of
// the demo asset folder, the running process with its main window, the
// user folder it writes into, and the screenshots its TestShot leaves there.
#ifndef VELM_TESTS_GAME_PROCESS_GAMEPROCESS_H
#define VELM_TESTS_GAME_PROCESS_GAMEPROCESS_H

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gameprocess {

// The demo's screen (settings.xml), as the screenshots show it.
const int kScreenWidth = 480;
const int kScreenHeight = 360;
// A display of 16 bits a pixel keeps 5 or 6 bits a channel: the tolerance of
// colour comparisons with the demo's pictures.
const int kTolerance = 10;

// The program's folders under the user's application data: publisher and
// product name (the version block's product name names the game folder).
const char kUserFolderTail[] = "\\Quorvane\\Velmora";
// The asset folder's files (beside the package, and the package itself).
const char* const kAssetFiles[] = {"settings.xml", "credits.txt", "velmora.qvp"};

inline std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    return (length == 0 || length >= sizeof(full)) ? path : std::string(full);
}

inline bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadText(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
    return text;
}

// A path of the build (forward slashes) as a full Windows path.
inline std::string WindowsPath(const char* path) {
    std::string text = FullPath(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// A record the test scripts write with kesWriteToFile: "name=value" lines
// (CR LF) as a map.
inline std::map<std::string, std::string> ReadRecord(const std::string& path) {
    std::map<std::string, std::string> values;
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t equals = line.find('=');
        values[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
    }
    return values;
}

inline bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

inline void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// The folder the program writes its preferences, log and screenshots into.
inline std::string UserFolder() {
    char path[MAX_PATH + 1] = "";
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE)) return std::string();
    std::string folder = path;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + kUserFolderTail;
}

// Last write time of a file, 0 when it does not exist.
inline uint64_t WriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

inline uint64_t Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// A folder "<parent>\<name>-<pid>" with program.exe and assets\ copied from
// the build; removed again by the destructor.
class ScratchGame {
public:
    ScratchGame(const std::string& parent, const std::string& name, const std::string& program,
                const std::string& assets)
        : mFolder(FullPath(parent + "\\" + name + "-" + std::to_string(GetCurrentProcessId()))) {
        RemoveTree(mFolder);
        mOk = CreateDirectoryA(mFolder.c_str(), nullptr) &&
              CreateDirectoryA((mFolder + "\\assets").c_str(), nullptr) &&
              CopyFileA(program.c_str(), Program().c_str(), FALSE);
        for (const char* file : kAssetFiles) {
            mOk = mOk && CopyFileA((assets + "\\" + file).c_str(), (mFolder + "\\assets\\" + file).c_str(), FALSE);
        }
    }
    ~ScratchGame() { RemoveTree(mFolder); }
    ScratchGame(const ScratchGame&) = delete;
    ScratchGame& operator=(const ScratchGame&) = delete;

    bool IsReady() const { return mOk; }
    const std::string& Folder() const { return mFolder; }
    std::string Program() const { return mFolder + "\\velmtwoweb.exe"; }
    // A loose file below assets\ (it replaces the package entry of that
    // name), folders made as needed.
    bool AddAsset(const std::string& name, const std::string& text) {
        std::string path = mFolder + "\\assets";
        size_t start = 0;
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
            path += "\\" + name.substr(start, slash - start);
            CreateDirectoryA(path.c_str(), nullptr);
            start = slash + 1;
        }
        return WriteText(path + "\\" + name.substr(start), text);
    }

private:
    std::string mFolder;
    bool mOk = false;
};

// The running program; ended by handle if it still runs at destruction.
class GameProcess {
public:
    GameProcess() { ZeroMemory(&mInfo, sizeof(mInfo)); }
    ~GameProcess() {
        if (mInfo.hProcess) {
            if (WaitForSingleObject(mInfo.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(mInfo.hProcess, 1);
            CloseHandle(mInfo.hProcess);
            CloseHandle(mInfo.hThread);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts program in its own folder (the folder holding "assets").
    bool Start(const std::string& program, const std::string& folder, const std::string& arguments = "") {
        std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        STARTUPINFOA startup;
        ZeroMemory(&startup, sizeof(startup));
        startup.cb = sizeof(startup);
        return CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.c_str(), &startup, &mInfo) != 0;
    }

    HANDLE Handle() const { return mInfo.hProcess; }
    bool IsRunning() const { return mInfo.hProcess && WaitForSingleObject(mInfo.hProcess, 0) == WAIT_TIMEOUT; }

    // Waits for the end; the exit code, or ~0u on time-out.
    DWORD Wait(DWORD milliseconds) {
        if (WaitForSingleObject(mInfo.hProcess, milliseconds) != WAIT_OBJECT_0) return ~0u;
        DWORD code = ~0u;
        GetExitCodeProcess(mInfo.hProcess, &code);
        return code;
    }

    // The process's visible top-level window, or null.
    HWND MainWindow() const {
        WindowSearch search = {mInfo.dwProcessId, nullptr};
        EnumWindows(&GameProcess::Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

private:
    struct WindowSearch {
        DWORD pid;
        HWND found;
    };
    static BOOL CALLBACK Visit(HWND window, LPARAM data) {
        WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != search->pid || !IsWindowVisible(window) || GetParent(window)) return TRUE;
        search->found = window;
        return FALSE;
    }

    PROCESS_INFORMATION mInfo;
};

// Polls until the file exists and stops growing, the process ends or the
// time is up; true when the file is there.
inline bool WaitForFile(const std::string& path, const GameProcess& process, DWORD milliseconds,
                        DWORD pollMilliseconds = 50) {
    DWORD start = GetTickCount();
    long long lastSize = -1;
    while (GetTickCount() - start < milliseconds) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
            long long size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            if (size > 0 && size == lastSize) return true;
            lastSize = size;
        } else if (!process.IsRunning()) {
            return false;
        }
        Sleep(pollMilliseconds);
    }
    return false;
}

// A 24- or 32-bit uncompressed BMP as rows of 0xRRGGBB, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline bool ReadBmp(const std::string& path, Picture* out) {
    std::string data = ReadText(path);
    if (data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    memcpy(&file, data.data(), sizeof(file));
    memcpy(&info, data.data() + sizeof(file), sizeof(info));
    const int bytesPerPixel = info.biBitCount / 8;
    if (info.biCompression != BI_RGB || (bytesPerPixel != 3 && bytesPerPixel != 4) || info.biWidth <= 0 ||
        info.biHeight == 0) {
        return false;
    }
    const int width = info.biWidth;
    const bool bottomUp = info.biHeight > 0;
    const int height = bottomUp ? info.biHeight : -info.biHeight;
    const size_t rowBytes = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
    if (file.bfOffBits + rowBytes * height > data.size()) return false;
    out->width = width;
    out->height = height;
    out->pixels.assign(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row =
            reinterpret_cast<const unsigned char*>(data.data()) + file.bfOffBits + rowBytes * (bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + size_t(x) * bytesPerPixel;
            out->pixels[size_t(y) * width + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return true;
}

// Whether two 0xRRGGBB colours differ by at most tolerance in each channel.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}

// The channels of a 0xRRGGBB colour.
inline int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
inline int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// Pixels inside box (left, top, right, bottom) for which test(colour, x, y)
// holds.
template <typename Test>
int Count(const Picture& picture, RECT box, Test test) {
    int count = 0;
    for (int y = std::max(0, int(box.top)); y < std::min(picture.height, int(box.bottom)); ++y) {
        for (int x = std::max(0, int(box.left)); x < std::min(picture.width, int(box.right)); ++x) {
            if (test(picture.At(x, y), x, y)) ++count;
        }
    }
    return count;
}

}  // namespace gameprocess

#endif  // VELM_TESTS_GAME_PROCESS_GAMEPROCESS_H
