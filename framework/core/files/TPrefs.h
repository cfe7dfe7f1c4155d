// TPrefs: the store of everything the game keeps between runs (player
// profiles, options, saved games), in memory, read once from
// "user:prefs.dat" when made and rewritten whole by Save.
//
// Values are grouped in sections by installation key: one section per
// installation whose data the file holds, each an array of elements (element
// 0 the values global to the installation, addressed as user -1; element
// u + 1 those of user u). All reads and writes go to the section of the
// current installation. Keys and values are enciphered in the file with
// TBlowfish under the setting "encryptionkey", which must be set before the
// store is made.
//
// The destructor does not save; callers do. Main thread only.
#ifndef VELM_FRAMEWORK_CORE_FILES_TPREFS_H
#define VELM_FRAMEWORK_CORE_FILES_TPREFS_H

#include <cstdint>
#include <map>
#include <vector>

#include "framework/core/TBlowfish.h"
#include "framework/core/str.h"

extern const char kDefaultPrefsFile[];  // "user:prefs.dat"
// Names the installation; read among the program's assets.
extern const char kInstallKeyFile[];    // "install.txt"

// The checksum that guards the older XML form: each character of text, as a
// signed byte widened to 32 bits and shifted left by 8 * (index mod 4) bits,
// combined by exclusive or.
int32_t LegacyPrefsChecksum(str text);

class TPrefs {
public:
    typedef std::map<str, str> Element;
    typedef std::vector<Element> Section;

    // The store of fileName (null: "user:prefs.dat"); a read-only store never
    // writes a file. A file that cannot be read whole (damaged, written under
    // another "encryptionkey", or holding more than the bounds of
    // PrefsChunks.h allow) gives what could be read; a writable store first
    // keeps the original as "<fileName>.bad" so that no save loses it.
    explicit TPrefs(const char* fileName = kDefaultPrefsFile, bool writable = true);
    ~TPrefs();
    TPrefs(const TPrefs&) = delete;
    TPrefs& operator=(const TPrefs&) = delete;

    // The value of key for user (-1: the global values), or defaultValue.
    str GetValue(str key, str defaultValue, int32_t user);
    // GetValue read as a decimal integer (0 when not a number).
    int32_t GetInt(str key, int32_t defaultValue, int32_t user);
    // Stores value, growing the section so that the user exists; with saveNow
    // the whole file is written at once. Users from -1 to 1023 can be stored
    // (the file reads back no higher element), and key and value must fit one
    // chunk; anything else is refused with a log line and stores nothing.
    void SetValue(str key, str value, int32_t user, bool saveNow);
    void SetInt(str key, int32_t value, int32_t user, bool saveNow);
    // Elements of the current section less one; 0 when it has none.
    int32_t GetUserCount();
    // Removes user when 0 <= user < GetUserCount(); later users move down.
    // Does not save.
    void RemoveUser(int32_t user);
    // Writes the whole store (see TPrefs.cpp) when writable, replacing the
    // file in one step. True when the file was written.
    bool Save();

    // Reads the bytes of a preferences file into the store as construction
    // does with the file (an older XML form is imported and saved at once;
    // bytes that cannot be read whole are kept as "<fileName>.bad").
    void LoadFromBytes(const void* data, int32_t size);

    str GetInstallKey() const { return mInstallKey; }
    str GetFileName() const { return mFileName; }
    bool IsWritable() const { return mWritable; }
    // The sections by key, for inspection.
    const std::map<str, Section>& GetSections() const { return mSections; }

private:
    void Load();
    // The two forms; false when the bytes could not be read whole.
    bool LoadBytes(const uint8_t* bytes, size_t size);
    bool LoadChunks(const uint8_t* data, size_t size);
    bool ImportLegacy(const uint8_t* data, size_t size);
    void KeepDamagedFile(const uint8_t* bytes, size_t size, bool whole);
    // The plain text of an enciphered payload (up to its first NUL); false
    // when it deciphers to nothing.
    bool DecipherText(const uint8_t* payload, uint32_t length, str& text);

    TBlowfish mCipher;
    std::map<str, Section> mSections;
    Section* mCurrent;
    str mKeyText;
    str mFileName;
    str mInstallKey;
    bool mWritable;
    // "install.txt" exists but is empty: the installation key comes from the
    // preferences file.
    bool mKeyFromFile;
    // The last load read the older XML form (saved at once in the chunk form).
    bool mImportedLegacy;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TPREFS_H
