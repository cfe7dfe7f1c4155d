// The game program's entry.
#include <windows.h>

#include "framework/app/win32/FrameworkMain.h"
#include "game/program/GameMain.h"

// Passes GameMain to the framework as the function to run; the exit code is always 0.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    FrameworkMain(instance, previousInstance, commandLine, showCommand, GameMain, false);
    return 0;
}
