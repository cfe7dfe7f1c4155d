// Registry helpers of self-registration (wide-character API throughout).
#include "platform/com/ComLayer.h"

#include <vector>

namespace velmcom {

std::wstring GuidText(const GUID& guid) {
    // The text is 38 characters plus the null, so 40 is enough.
    wchar_t text[40];
    if (StringFromGUID2(guid, text, 40) == 0) return std::wstring();
    return text;
}

bool WriteRegistryText(HKEY root, const std::wstring& path, const wchar_t* name,
                       const wchar_t* value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // Stays a success when value is null, so creating the key is then the whole job.
    LONG status = ERROR_SUCCESS;
    if (value != nullptr) {
        // The registry wants bytes with the terminator included: "abc" is 4 characters of 2 bytes,
        // so 8.
        const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool ReadRegistryText(HKEY root, const std::wstring& path, const wchar_t* name,
                      std::wstring* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query has no buffer and only fetches type and size.
    LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    bool ok = false;
    // Other types, REG_EXPAND_SZ among them, are reported as missing.
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        // The extra zeroed element terminates the text even when the stored data has no null: 6
        // bytes give 4 elements.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        status = RegQueryValueExW(key, name, nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (status == ERROR_SUCCESS) {
            // A null value pointer makes this a plain test for the string.
            if (value != nullptr) *value = buffer.data();
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

bool RegistryKeyExists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Works depth first, because RegDeleteKeyW refuses a key that still has subkeys.
bool DeleteRegistryTree(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    const LONG opened =
        RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &key);
    // A key that does not exist counts as deleted.
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    // Children first; the list is read afresh after each deletion.
    for (;;) {
        wchar_t child[256];
        // Set again for each child, because the enumeration overwrites it with the name's length.
        DWORD length = 256;
        if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            // Any error ends the loop, not just the end of the list; if children remain, the final
            // delete fails and reports it.
            break;
        }
        if (!DeleteRegistryTree(key, child)) {
            RegCloseKey(key);
            // Children deleted before the failure stay deleted.
            return false;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyW(root, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace velmcom
