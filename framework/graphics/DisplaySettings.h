// The display settings file "common:display.xml": one element
// <Settings LowMemoryVideo="1"/> that makes later runs start in the
// low-memory video mode (16 bits per pixel, full screen only).
#ifndef VELM_FRAMEWORK_GRAPHICS_DISPLAYSETTINGS_H
#define VELM_FRAMEWORK_GRAPHICS_DISPLAYSETTINGS_H

extern const char kDisplaySettingsFile[];      // "common:display.xml"
extern const char kDisplaySettingsElement[];   // "Settings"
extern const char kLowMemoryVideoAttribute[];  // "LowMemoryVideo"

// Reads the file. Returns false when it holds no "Settings" element (also
// for a missing or unreadable file); otherwise true with *lowMemoryVideo set
// when the attribute's integer value is not 0 (an empty value is 0).
bool ReadDisplaySettings(bool* lowMemoryVideo);

// Replaces the file with the element carrying LowMemoryVideo="1", written in
// text mode. false when the file cannot be opened (nothing is written).
bool WriteLowMemoryVideoSetting();

#endif  // VELM_FRAMEWORK_GRAPHICS_DISPLAYSETTINGS_H
