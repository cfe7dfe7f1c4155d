// The Windows operations of the file layer's seam (FilePlatform.h):
// MoveFileEx for one-step replacement and file mappings for packages.
#ifndef VELM_FRAMEWORK_CORE_FILES_WIN32_WIN32FILEPLATFORM_H
#define VELM_FRAMEWORK_CORE_FILES_WIN32_WIN32FILEPLATFORM_H

#include "framework/core/files/FilePlatform.h"

// The Windows operations.
const TFilePlatform& GetWin32FilePlatform();
// Installs them; the program calls this once at start-up, before the file
// system is initialised.
void UseWin32FilePlatform();

#endif  // VELM_FRAMEWORK_CORE_FILES_WIN32_WIN32FILEPLATFORM_H
