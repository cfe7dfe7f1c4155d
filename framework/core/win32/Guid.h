// GUIDs in their Windows form. The portable form (four words, text) is in
// framework/core/Guid.h.
#ifndef VELM_FRAMEWORK_CORE_WIN32_GUID_H
#define VELM_FRAMEWORK_CORE_WIN32_GUID_H

#include <windows.h>

// A new GUID (CoCreateGuid), its 16 bytes copied to *out. When the system
// cannot make one, *out is all zeros. A null out does nothing.
void NewGuid(GUID* out);

#endif  // VELM_FRAMEWORK_CORE_WIN32_GUID_H
