#include "framework/core/files/TPrefs.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "framework/core/ByteOrder.h"
#include "framework/core/files/FilePlatform.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/PrefsChunks.h"
#include "framework/core/Settings.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TXmlNode.h"
#include "framework/core/TraceLog.h"

const char kDefaultPrefsFile[] = "user:prefs.dat";
const char kInstallKeyFile[] = "install.txt";

namespace {

const char kUnknownInstallKey[] = "unknown";
// The older XML form: a root element with children "data1" (the document,
// enciphered, base64) and "data2" (its checksum), each in attribute "data";
// the document's "install" elements hold the sections.
const char kLegacyDataElement[] = "data1";
const char kLegacyChecksumElement[] = "data2";
const char kLegacyDataAttribute[] = "data";
const char kLegacyInstallElement[] = "install";
const char kLegacyInstallKeyAttribute[] = "qvinstallkey";
// Beside a file that could not be read whole, its original is kept under its
// name with this ending (replacing an older copy).
const char kDamagedFileSuffix[] = ".bad";
// Room a "KVPR" payload needs besides key and value: the length word, two
// NULs and up to one block of padding.
const size_t kKeyValueOverhead = 2 + 2 + 8;

// Reads an open file up to its length, but no more than limit bytes; the
// bytes actually read. *cut tells whether the file held more than limit.
std::vector<uint8_t> ReadWhole(TFile& file, size_t limit = SIZE_MAX, bool* cut = nullptr) {
    std::vector<uint8_t> bytes;
    int32_t length = file.Length();
    if (cut) *cut = length > 0 && size_t(length) > limit;
    if (length > 0) {
        size_t wanted = size_t(length) < limit ? size_t(length) : limit;
        bytes.resize(wanted);
        bytes.resize(static_cast<size_t>(file.Read(bytes.data(), static_cast<int32_t>(wanted))));
    }
    return bytes;
}

// "install.txt" as text: false when it does not exist; otherwise its length
// (in bytes on disk) and content.
bool ReadInstallFile(int32_t* length, str* content) {
    TFile file;
    if (!file.Open(str(kInstallKeyFile), kFileReadText)) return false;
    *length = file.Length();
    std::vector<uint8_t> bytes = ReadWhole(file);
    *content = str(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return true;
}

str Lowered(str text) {
    text.ToLower();
    return text;
}

bool IsSpecialElementName(const str& name) {
    return name == str("?xml") || name == str("!DOCTYPE") ||
           StartsWith(name, "!--");
}

// The root element of a parsed document: the first child of the reader's
// root that is not a declaration, DOCTYPE or comment.
TXmlNode* RootElement(const TXmlNode& parsed) {
    for (TXmlNode* child : parsed.GetChildren()) {
        if (!IsSpecialElementName(child->GetName())) return child;
    }
    return nullptr;
}

// The node whose children named childName a legacy document means: the
// reader's root when those children stand at the top level, otherwise the
// document's root element (a file written from an unnamed node begins "<>"
// and holds everything inside that element).
TXmlNode* LegacyHolder(TXmlNode& parsed, const char* childName) {
    if (parsed.FindChild(childName)) return &parsed;
    return RootElement(parsed);
}

// What a load has made so far, against the bounds of PrefsChunks.h. The
// first refusal is logged; the load stops there.
class TLoadBudget {
public:
    TLoadBudget(const std::map<str, TPrefs::Section>& sections, const str& fileName)
        : mFileName(fileName), mElements(0), mBytes(0) {
        for (const auto& section : sections) {
            mElements += section.second.size();
            for (const TPrefs::Element& element : section.second) {
                for (const auto& pair : element) mBytes += StoredBytes(pair.first, pair.second);
            }
        }
    }

    // The section of key, made when missing; null when that passes a bound.
    TPrefs::Section* SectionFor(std::map<str, TPrefs::Section>& sections, const str& key) {
        auto found = sections.find(key);
        if (found != sections.end()) return &found->second;
        if (sections.size() >= size_t(kPrefsMaxSections)) {
            return Refuse("more than %d sections", kPrefsMaxSections), nullptr;
        }
        return &sections[key];
    }

    // Grows section to at least count elements; false when that passes a bound.
    bool Grow(TPrefs::Section& section, size_t count) {
        if (section.size() >= count) return true;
        if (mElements + (count - section.size()) > size_t(kPrefsMaxElements)) {
            return Refuse("more than %d elements", kPrefsMaxElements);
        }
        mElements += count - section.size();
        section.resize(count);
        return true;
    }

    // Stores key = value in element; false when that passes a bound.
    bool Store(TPrefs::Element& element, const str& key, const str& value) {
        size_t bytes = StoredBytes(key, value);
        if (mBytes + bytes > kPrefsMaxStoredBytes) {
            return Refuse("more than %u bytes of keys and values", unsigned(kPrefsMaxStoredBytes));
        }
        mBytes += bytes;
        element[key] = value;
        return true;
    }

private:
    static size_t StoredBytes(const str& key, const str& value) {
        return size_t(key.Length()) + size_t(value.Length());
    }

    bool Refuse(const char* what, unsigned limit) {
        str reason = str::Format(what, limit);
        TraceLog("ERROR: %s holds %s; the rest of it is not read", mFileName.CStr(), reason.CStr());
        return false;
    }

    str mFileName;
    size_t mElements;
    size_t mBytes;
};

void AppendUint16(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[2];
    WriteLe16(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}

}  // namespace

int32_t LegacyPrefsChecksum(str text) {
    uint32_t sum = 0;
    const char* p = text.CStr();
    for (int32_t i = 0; p[i]; ++i) {
        int32_t c = static_cast<signed char>(p[i]);
        sum ^= static_cast<uint32_t>(c) << (8 * (i % 4));
    }
    return static_cast<int32_t>(sum);
}

TPrefs::TPrefs(const char* fileName, bool writable)
    : mCipher(GetSetting(str(SettingKeys::kEncryptionKey), str())),
      mCurrent(nullptr),
      mKeyText(GetSetting(str(SettingKeys::kEncryptionKey), str())),
      mFileName(fileName ? fileName : kDefaultPrefsFile),
      mWritable(writable),
      mKeyFromFile(false),
      mImportedLegacy(false) {
    if (mKeyText.IsEmpty()) TraceLog("ERROR: No encryption key set before TPrefs construction!");
    mInstallKey = GetSetting(str(SettingKeys::kInstallKey), str());
    if (mInstallKey.IsEmpty()) mInstallKey = kUnknownInstallKey;
    Load();
}

TPrefs::~TPrefs() {}

// 1. "install.txt" with content names the installation; an empty one says
//    the key comes from the preferences file.
// 2. Without a preferences file the store stays empty (a non-empty
//    "install.txt" then names the installation as it stands).
// 3. A file beginning with "<>" is the older XML form: imported, then saved
//    in the chunk form at once. Otherwise it is read chunk by chunk.
void TPrefs::Load() {
    int32_t installLength = 0;
    str installContent;
    if (ReadInstallFile(&installLength, &installContent)) {
        if (installLength > 0) {
            mInstallKey = installContent;
        } else {
            mKeyFromFile = true;
        }
    }
    mInstallKey.ToLower();
    mCurrent = &mSections[mInstallKey];

    TFile file;
    if (!file.Open(mFileName, kFileReadBinary)) {
        if (ReadInstallFile(&installLength, &installContent) && installLength > 0) {
            mInstallKey = installContent;
            mCurrent = &mSections[mInstallKey];
        }
        return;
    }
    // A failed allocation (a huge or hostile file on a small address space)
    // ends the load like a bad chunk: the store keeps what was read.
    bool cut = false;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWhole(file, kPrefsMaxFileSize, &cut);
    } catch (const std::bad_alloc&) {
        cut = true;
    }
    file.Close();
    if (cut) {
        TraceLog("ERROR: %s is larger than %u bytes; only the start of it is read", mFileName.CStr(),
                 unsigned(kPrefsMaxFileSize));
    }
    bool whole = LoadBytes(bytes.data(), bytes.size()) && !cut;
    if (!whole) KeepDamagedFile(bytes.data(), bytes.size(), !cut);
    if (mImportedLegacy) Save();
}

void TPrefs::LoadFromBytes(const void* data, int32_t size) {
    if (!data || size <= 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!LoadBytes(bytes, size_t(size))) KeepDamagedFile(bytes, size_t(size), true);
    if (mImportedLegacy) Save();
}

bool TPrefs::LoadBytes(const uint8_t* bytes, size_t size) {
    mImportedLegacy = false;
    if (!bytes || size == 0) return true;
    try {
        if (size >= 2 && bytes[0] == '<' && bytes[1] == '>') {
            mImportedLegacy = true;
            return ImportLegacy(bytes, size);
        }
        return LoadChunks(bytes, size);
    } catch (const std::bad_alloc&) {
        TraceLog("ERROR: out of memory reading %s", mFileName.CStr());
        mCurrent = &mSections[mInstallKey];
        return false;
    }
}

// Whatever could not be read must survive the next Save: the original goes
// beside the file (replacing an older copy) before anything is written. With
// whole, bytes are the complete file and are written there; otherwise the file
// itself is moved there.
void TPrefs::KeepDamagedFile(const uint8_t* bytes, size_t size, bool whole) {
    if (!mWritable) {
        TraceLog("ERROR: %s could not be read whole", mFileName.CStr());
        return;
    }
    str keep = mFileName + str(kDamagedFileSuffix);
    bool kept = false;
    if (whole) {
        kept = size <= size_t(INT32_MAX) &&
               WriteFileReplacing(keep, bytes, static_cast<int32_t>(size));
    } else {
        str from = ResolveFileName(mFileName, true);
        str to = ResolveFileName(keep, false);
        kept = !from.IsEmpty() && !to.IsEmpty() &&
               GetFilePlatform().replaceFile(from.CStr(), to.CStr());
    }
    if (kept) {
        TraceLog("ERROR: %s could not be read whole; the original is kept as %s", mFileName.CStr(),
                 keep.CStr());
    } else {
        TraceLog("ERROR: %s could not be read whole, and could not be kept as %s", mFileName.CStr(),
                 keep.CStr());
    }
}

bool TPrefs::DecipherText(const uint8_t* payload, uint32_t length, str& text) {
    std::vector<uint8_t> plain = mCipher.DecryptBuffer(payload, static_cast<int32_t>(length));
    if (plain.empty()) return false;
    text = str(reinterpret_cast<const char*>(plain.data()), static_cast<int32_t>(plain.size()));
    return true;
}

// The first chunk must be an "IKEY": the installation the file was written
// by. Then "IKEY" selects a section, "USER" an element of it, and "KVPR"
// stores a value there. Reading stops at the first chunk that cannot be read,
// makes no sense or passes a bound; everything read before it stays. True
// when every byte was read.
bool TPrefs::LoadChunks(const uint8_t* data, size_t size) {
    size_t offset = 0;
    TPrefsChunk chunk;
    str sectionKey;
    if (!ReadPrefsChunk(data, size, &offset, &chunk) || chunk.tag[0] != 'I' ||
        !DecipherText(chunk.payload, chunk.length, sectionKey)) {
        return false;
    }
    sectionKey.ToLower();
    if (mKeyFromFile) mInstallKey = sectionKey;
    mCurrent = &mSections[mInstallKey];

    TLoadBudget budget(mSections, mFileName);
    int32_t index = 0;
    while (ReadPrefsChunk(data, size, &offset, &chunk)) {
        if (chunk.tag[0] == 'I') {
            if (!DecipherText(chunk.payload, chunk.length, sectionKey)) return false;
            sectionKey.ToLower();
        } else if (chunk.tag[0] == 'U') {
            if (chunk.length < 2) return false;
            int32_t next = ReadLe16(chunk.payload);
            if (next > kPrefsMaxElementIndex) return false;
            index = next;
            Section* section = budget.SectionFor(mSections, sectionKey);
            if (!section || !budget.Grow(*section, size_t(index) + 1)) return false;
        } else if (chunk.tag[0] == 'K') {
            std::vector<uint8_t> plain =
                mCipher.DecryptBuffer(chunk.payload, static_cast<int32_t>(chunk.length));
            if (plain.size() < 2) return false;
            size_t keyLength = ReadLe16(plain.data());
            if (keyLength + 2 > plain.size()) return false;
            const char* text = reinterpret_cast<const char*>(plain.data());
            str key(text + 2, static_cast<int32_t>(keyLength));
            str value(text + 2 + keyLength, static_cast<int32_t>(plain.size() - 2 - keyLength));
            // A value for an element that no "USER" chunk announced still
            // gets its element.
            Section* section = budget.SectionFor(mSections, sectionKey);
            if (!section || !budget.Grow(*section, size_t(index) + 1) ||
                !budget.Store((*section)[size_t(index)], key, value)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return offset == size;
}

// True when the document was found (its checksum matched) and read whole.
bool TPrefs::ImportLegacy(const uint8_t* data, size_t size) {
    TXmlNode file;
    file.LoadFromBuffer(data, static_cast<int32_t>(size));
    TXmlNode deciphered;
    TXmlNode* document = nullptr;
    if (mKeyText.IsEmpty()) {
        document = LegacyHolder(file, kLegacyInstallElement);
    } else if (TXmlNode* root = LegacyHolder(file, kLegacyDataElement)) {
        TXmlNode* dataNode = root->FindChild(kLegacyDataElement);
        TXmlNode* checksumNode = root->FindChild(kLegacyChecksumElement);
        if (dataNode && checksumNode) {
            str text = mCipher.DecryptText(dataNode->GetAttribute(kLegacyDataAttribute));
            if (checksumNode->GetAttribute(kLegacyDataAttribute).ToInt() == LegacyPrefsChecksum(text)) {
                deciphered.LoadFromBuffer(text.CStr(), text.Length());
                document = LegacyHolder(deciphered, kLegacyInstallElement);
            }
        }
    }

    int32_t installLength = 0;
    str installContent;
    if (ReadInstallFile(&installLength, &installContent)) {
        if (installLength > 0) {
            mInstallKey = Lowered(installContent);
        } else if (TXmlNode* install = document ? document->FindChild(kLegacyInstallElement) : nullptr) {
            mInstallKey = Lowered(install->GetAttribute(kLegacyInstallKeyAttribute));
        }
    }

    bool whole = document != nullptr;
    if (document) {
        TLoadBudget budget(mSections, mFileName);
        for (TXmlNode* install : document->GetChildren()) {
            if (!whole) break;
            if (install->GetName() != str(kLegacyInstallElement)) continue;
            Section* section = budget.SectionFor(
                mSections, Lowered(install->GetAttribute(kLegacyInstallKeyAttribute)));
            if (!section) {
                whole = false;
                break;
            }
            size_t index = 0;
            for (TXmlNode* element : install->GetChildren()) {
                if (index > size_t(kPrefsMaxElementIndex) || !budget.Grow(*section, index + 1)) {
                    whole = false;
                    break;
                }
                for (const TXmlNode::Attribute& attribute : element->GetAttributes()) {
                    if (!budget.Store((*section)[index], attribute.name, attribute.value)) {
                        whole = false;
                        break;
                    }
                }
                if (!whole) break;
                ++index;
            }
        }
    }
    mCurrent = &mSections[mInstallKey];
    return whole;
}

str TPrefs::GetValue(str key, str defaultValue, int32_t user) {
    if (user < -1) return defaultValue;
    size_t index = size_t(user + 1);
    if (index >= mCurrent->size()) return defaultValue;
    const Element& element = (*mCurrent)[index];
    auto found = element.find(key);
    return found == element.end() ? defaultValue : found->second;
}

int32_t TPrefs::GetInt(str key, int32_t defaultValue, int32_t user) {
    return GetValue(key, str::Format("%d", defaultValue), user).ToInt();
}

void TPrefs::SetValue(str key, str value, int32_t user, bool saveNow) {
    if (user < -1 || user + 1 > kPrefsMaxElementIndex) {
        TraceLog("ERROR: TPrefs cannot store '%s' for user %d", key.CStr(), user);
        return;
    }
    if (size_t(key.Length()) + 1 > 0xFFFF ||
        size_t(key.Length()) + size_t(value.Length()) + kKeyValueOverhead > kPrefsMaxChunkLength) {
        TraceLog("ERROR: TPrefs cannot store '%.64s': key or value too long", key.CStr());
        return;
    }
    size_t index = size_t(user + 1);
    if (mCurrent->size() < index + 1) mCurrent->resize(index + 1);
    (*mCurrent)[index][key] = value;
    if (saveNow) Save();
}

void TPrefs::SetInt(str key, int32_t value, int32_t user, bool saveNow) {
    SetValue(key, str::Format("%d", value), user, saveNow);
}

int32_t TPrefs::GetUserCount() {
    return mCurrent->empty() ? 0 : static_cast<int32_t>(mCurrent->size() - 1);
}

void TPrefs::RemoveUser(int32_t user) {
    if (user < 0 || user >= GetUserCount()) return;
    mCurrent->erase(mCurrent->begin() + (user + 1));
}

// The file: an "IKEY" chunk with the installation key; then, for each section
// in key order, an "IKEY" chunk with its key followed, for each element (empty
// ones too), by a "USER" chunk with the element index and one "KVPR" chunk
// per key in key order.
bool TPrefs::Save() {
    if (!mWritable) return false;
    std::vector<uint8_t> out;
    auto appendText = [&](const char tag[4], const str& text) {
        std::vector<uint8_t> cipher = mCipher.EncryptBuffer(
            reinterpret_cast<const uint8_t*>(text.CStr()), text.Length() + 1);
        AppendPrefsChunk(out, tag, cipher.data(), cipher.size());
    };
    appendText(kPrefsTagInstallKey, mInstallKey);
    std::vector<uint8_t> plain;
    for (const auto& section : mSections) {
        appendText(kPrefsTagInstallKey, section.first);
        for (size_t i = 0; i < section.second.size(); ++i) {
            uint8_t index[2];
            WriteLe16(index, uint32_t(i));
            AppendPrefsChunk(out, kPrefsTagUser, index, sizeof index);
            for (const auto& pair : section.second[i]) {
                const str& key = pair.first;
                const str& value = pair.second;
                plain.clear();
                AppendUint16(plain, uint32_t(key.Length()) + 1);
                plain.insert(plain.end(), key.CStr(), key.CStr() + key.Length() + 1);
                plain.insert(plain.end(), value.CStr(), value.CStr() + value.Length() + 1);
                std::vector<uint8_t> cipher =
                    mCipher.EncryptBuffer(plain.data(), static_cast<int32_t>(plain.size()));
                AppendPrefsChunk(out, kPrefsTagKeyValue, cipher.data(), cipher.size());
            }
        }
    }
    if (WriteFileReplacing(mFileName, out.data(), static_cast<int32_t>(out.size()))) return true;
    TraceLog("ERROR: could not write %s", mFileName.CStr());
    return false;
}
