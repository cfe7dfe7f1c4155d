#include "framework/graphics/DisplaySettings.h"

#include "framework/core/files/TFile.h"
#include "framework/core/files/TFileData.h"
#include "framework/core/files/TXmlNode.h"

const char kDisplaySettingsFile[] = "common:display.xml";
const char kDisplaySettingsElement[] = "Settings";
const char kLowMemoryVideoAttribute[] = "LowMemoryVideo";

bool ReadDisplaySettings(bool* lowMemoryVideo) {
    TXmlNode root;
    root.LoadFromFile(kDisplaySettingsFile);
    const TXmlNode* settings = root.FindChild(kDisplaySettingsElement);
    if (!settings) return false;
    *lowMemoryVideo = settings->GetAttribute(kLowMemoryVideoAttribute).ToInt() != 0;
    return true;
}

bool WriteLowMemoryVideoSetting() {
    TXmlNode settings(kDisplaySettingsElement);
    settings.SetAttribute(kLowMemoryVideoAttribute, "1");
    const str text = settings.ToString();
    TFile* file = FileOpen(kDisplaySettingsFile, kFileWriteText);
    if (!file) return false;
    FileWrite(file, text.CStr(), text.Length());
    FileClose(file);
    return true;
}
