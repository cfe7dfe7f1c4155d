#include "framework/core/str.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Record and text buffer are one allocation: the text follows the record.
struct str::Record {
    char* text;
    int32_t refCount;
    int32_t capacity;
};

namespace {

const char kEmptyText[1] = {0};

int32_t TextLength(const char* text) {
    return text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

// Largest text buffer: record and buffer together stay below 2 GB, the
// largest object a 32-bit process can hold.
const int64_t kMaxCapacity = INT32_MAX - 64;

// A capacity of at least 16. A size that no buffer can hold fails as an
// allocation does.
int32_t AtLeastMin(int64_t capacity) {
    if (capacity < str::kMinCapacity) return str::kMinCapacity;
    if (capacity > kMaxCapacity) throw std::bad_alloc();
    return static_cast<int32_t>(capacity);
}

// The capacity a buffer grows to when it must hold need bytes: doubled until
// it does (so n appends cost O(n) copying in all), or exactly need for an
// empty text. Never above the largest buffer when need fits in it.
int64_t Grown(int64_t capacity, int64_t need, bool empty) {
    if (empty || capacity < 1) return need;
    int64_t grown = capacity;
    while (grown < need) grown *= 2;
    return grown > kMaxCapacity && need <= kMaxCapacity ? kMaxCapacity : grown;
}

inline char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameChar(char a, char b, bool ignoreCase) {
    return ignoreCase ? Upper(a) == Upper(b) : a == b;
}

}  // namespace

// A new unique record whose whole buffer is zero, so bytes past the NUL are
// never uninitialised (WriteAt may expose them as an append cursor).
str::Record* str::NewRecord(int32_t capacity) {
    if (capacity < 1) capacity = 1;
    void* block = ::operator new(sizeof(Record) + static_cast<size_t>(capacity));
    Record* rec = static_cast<Record*>(block);
    rec->text = reinterpret_cast<char*>(rec + 1);
    rec->refCount = 1;
    rec->capacity = capacity;
    std::memset(rec->text, 0, static_cast<size_t>(capacity));
    return rec;
}

// A new record of the given capacity holding n bytes of text and a NUL.
str::Record* str::NewRecordFrom(const char* text, int32_t n, int32_t capacity) {
    Record* rec = NewRecord(capacity);
    if (n > 0 && text) std::memcpy(rec->text, text, static_cast<size_t>(n));
    rec->text[n] = 0;
    return rec;
}

void str::Release(Record* rec) {
    if (rec && --rec->refCount == 0) ::operator delete(rec);
}

str::str(const char* text) {
    if (!text) {
        mRec = NewRecord(kMinCapacity);
        return;
    }
    int32_t n = TextLength(text);
    mRec = NewRecordFrom(text, n, n + 1);
}

str::str(const char* text, int32_t n) {
    if (!text || n < 0) n = 0;
    mRec = NewRecordFrom(text, n, AtLeastMin(int64_t(n) + 1));
}

str::str(const str& other) : mRec(other.mRec) {
    if (mRec) ++mRec->refCount;
}

str::~str() { Release(mRec); }

str& str::operator=(const str& other) {
    if (mRec == other.mRec) return *this;
    if (other.mRec) ++other.mRec->refCount;
    Release(mRec);
    mRec = other.mRec;
    return *this;
}

str& str::operator=(str&& other) noexcept {
    if (this != &other) {
        Release(mRec);
        mRec = other.mRec;
        other.mRec = nullptr;
    }
    return *this;
}

str& str::operator=(const char* text) {
    // Build first: text may point into our own buffer.
    str made(text);
    return *this = static_cast<str&&>(made);
}

void str::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    *this = FormatV(format, args);
    va_end(args);
}

int32_t str::Length() const { return mRec ? TextLength(mRec->text) : 0; }

const char* str::CStr() const { return mRec ? mRec->text : kEmptyText; }

char str::CharAt(int32_t index) const {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Length())) return 0;
    return mRec->text[index];
}

int32_t str::ToInt() const {
    const char* p = CStr();
    while (IsWhiteSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(INT32_MAX) + 1) break;  // clamped below; stop growing
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t str::Compare(const str& other) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(CStr());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other.CStr());
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int32_t>(*a) - static_cast<int32_t>(*b);
}

int32_t str::FindChar(char c, int32_t flags, int32_t start) const {
    int32_t length = Length();
    if (length == 0 || static_cast<uint32_t>(start) >= static_cast<uint32_t>(length)) return -1;
    bool ignoreCase = (flags & kIgnoreCase) != 0;
    const char* text = mRec->text;
    if (flags & kBackwards) {
        for (int32_t i = length - 1 - start; i >= 0; --i)
            if (SameChar(text[i], c, ignoreCase)) return i;
    } else {
        for (int32_t i = start; i < length; ++i)
            if (SameChar(text[i], c, ignoreCase)) return i;
    }
    return -1;
}

int32_t str::Find(str sub, int32_t flags, int32_t start) const {
    int32_t length = Length();
    if (length == 0 || static_cast<uint32_t>(start) >= static_cast<uint32_t>(length)) return -1;
    int32_t subLength = sub.Length();
    int32_t last = length - subLength;
    bool ignoreCase = (flags & kIgnoreCase) != 0;
    const char* text = mRec->text;
    const char* pattern = sub.CStr();
    auto matchesAt = [&](int32_t at) {
        for (int32_t k = 0; k < subLength; ++k)
            if (!SameChar(text[at + k], pattern[k], ignoreCase)) return false;
        return true;
    };
    if (flags & kBackwards) {
        for (int32_t at = last - start; at >= 0; --at)
            if (matchesAt(at)) return at;
    } else {
        for (int32_t at = start; at <= last; ++at)
            if (matchesAt(at)) return at;
    }
    return -1;
}

int32_t str::FindFirstOf(str set, int32_t start) const {
    int32_t length = Length();
    if (static_cast<uint32_t>(start) >= static_cast<uint32_t>(length)) return length;
    const char* text = mRec->text;
    const char* chars = set.CStr();
    for (int32_t i = start; i < length; ++i)
        if (std::strchr(chars, text[i])) return i;
    return length;
}

str str::Substring(int32_t start, int32_t count) const {
    int32_t length = Length();
    if (static_cast<uint32_t>(start) >= static_cast<uint32_t>(length) || count == 0)
        return str(NewRecord(kMinCapacity));
    if (count < 0 || count > length - start) count = length - start;
    return str(NewRecordFrom(mRec->text + start, count, AtLeastMin(int64_t(count) + 1)));
}

str operator+(const str& a, const str& b) {
    int32_t la = a.Length();
    int32_t lb = b.Length();
    str::Record* rec = str::NewRecord(AtLeastMin(int64_t(la) + lb + 1));
    std::memcpy(rec->text, a.CStr(), static_cast<size_t>(la));
    std::memcpy(rec->text + la, b.CStr(), static_cast<size_t>(lb));
    rec->text[la + lb] = 0;
    return str(rec);
}

str operator+(const str& a, char c) {
    int32_t la = a.Length();
    str::Record* rec = str::NewRecord(AtLeastMin(int64_t(la) + 2));
    std::memcpy(rec->text, a.CStr(), static_cast<size_t>(la));
    rec->text[la] = c;
    rec->text[la + 1] = 0;
    return str(rec);
}

str str::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str result = FormatV(format, args);
    va_end(args);
    return result;
}

// Some C runtimes (the old Windows one among them) leave a full buffer
// without a NUL and return -1 when the output does not fit, so the buffer is
// cleared first and its last byte forced to NUL whatever the call returned.
str str::FormatV(const char* format, va_list args) {
    if (!format) return str(kEmptyText);
    char buffer[kFormatBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    buffer[kFormatBufferSize - 1] = 0;
    return str(buffer);
}

void str::Regrow(int32_t capacity) {
    Record* rec = NewRecord(capacity);
    if (mRec) {
        int32_t keep = mRec->capacity < capacity ? mRec->capacity : capacity;
        std::memcpy(rec->text, mRec->text, static_cast<size_t>(keep));
        rec->text[capacity - 1] = 0;
    }
    Release(mRec);
    mRec = rec;
}

void str::MakeUnique() {
    if (mRec && mRec->refCount > 1) {
        int32_t n = Length();
        Record* rec = NewRecordFrom(mRec->text, n, n + 1);
        Release(mRec);
        mRec = rec;
    }
}

void str::Reserve(int32_t capacity) {
    MakeUnique();
    // Never below what the text needs: a smaller request keeps every character.
    int32_t needed = Length() + 1;
    int32_t target = AtLeastMin(capacity < needed ? needed : capacity);
    Regrow(target);
}

int32_t str::WriteAt(int32_t position, const char* data, int32_t count, bool terminate) {
    if (count < 0 || !data) count = 0;
    MakeUnique();
    if (position < 0) position = Length();
    int64_t need = int64_t(position) + count + 1;
    if (need > kMaxCapacity) return position;  // cannot be held; nothing written
    int32_t capacity = mRec ? mRec->capacity : 0;
    // data may point into our own buffer: keep the old record alive until the
    // bytes are copied.
    Record* old = nullptr;
    if (need > capacity) {
        Record* rec = NewRecord(AtLeastMin(Grown(capacity, need, !mRec || Length() == 0)));
        if (mRec) std::memcpy(rec->text, mRec->text, static_cast<size_t>(mRec->capacity));
        old = mRec;
        mRec = rec;
    }
    if (count > 0) std::memmove(mRec->text + position, data, static_cast<size_t>(count));
    if (terminate) mRec->text[position + count] = 0;
    Release(old);
    return position + count;
}

str& str::operator+=(const str& other) {
    // other may be this very string: hold its record while we change ours.
    str keep(other);
    int32_t lb = keep.Length();
    if (lb == 0) return *this;
    MakeUnique();
    int32_t la = Length();
    int64_t need = int64_t(la) + lb + 1;
    // Exactly the size needed: the capacity a string reaches is part of its
    // behaviour. Code that builds a long text by appends reserves first.
    if (!mRec || need > mRec->capacity) Regrow(AtLeastMin(need));
    std::memcpy(mRec->text + la, keep.CStr(), static_cast<size_t>(lb));
    mRec->text[la + lb] = 0;
    return *this;
}

void str::ToLower() {
    if (!mRec) return;
    MakeUnique();
    for (char* p = mRec->text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

void str::ReplaceAll(str find, str with, int32_t flags, int32_t start) {
    MakeUnique();
    int32_t findLength = find.Length();
    if (findLength == 0) return;  // nothing to look for: always terminates
    if (Length() == 0) return;
    int32_t withLength = with.Length();
    int32_t delta = withLength - findLength;
    for (;;) {
        int32_t at = Find(find, flags, start);
        if (at < 0) return;
        int32_t length = Length();
        if (delta > 0 && int64_t(length) + delta + 1 > mRec->capacity)
            Regrow(AtLeastMin(int64_t(length) + delta + 1));
        char* text = mRec->text;
        if (delta != 0)
            std::memmove(text + at + withLength, text + at + findLength,
                         static_cast<size_t>(length - at - findLength + 1));
        std::memcpy(text + at, with.CStr(), static_cast<size_t>(withLength));
        if (!(flags & kAll)) return;
        if (flags & kBackwards) {
            // Go on before the replaced text so the search always moves on:
            // the next candidate is at - len(find), as a distance from the end.
            int32_t next = at - findLength;
            if (next < 0) return;
            start = (length + delta - findLength) - next;
        } else {
            start = at + withLength;
        }
    }
}

void str::Erase(int32_t start, int32_t count) {
    MakeUnique();
    int32_t length = Length();
    if (static_cast<uint32_t>(start) >= static_cast<uint32_t>(length)) return;
    if (count < 0 || count > length - start) count = length - start;
    char* text = mRec->text;
    if (start + count == length) {
        text[start] = 0;
    } else {
        std::memmove(text + start, text + start + count,
                     static_cast<size_t>(length - start - count + 1));
    }
}

int32_t str::Capacity() const { return mRec ? mRec->capacity : 0; }

int32_t str::RefCount() const { return mRec ? mRec->refCount : 0; }

size_t std::hash<str>::operator()(const str& s) const noexcept {
    // FNV-1a over the bytes up to the NUL.
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s.CStr()); *p; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return static_cast<size_t>(h);
}

void CopyBounded(char* out, int32_t size, const char* text) {
    if (!out || size < 1) return;
    if (!text) text = "";
    size_t length = std::strlen(text);
    if (length > size_t(size - 1)) length = size_t(size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

bool StartsWith(const char* text, const char* prefix, int32_t flags) {
    if (!prefix) return true;
    if (!text) text = "";
    bool ignoreCase = (flags & str::kIgnoreCase) != 0;
    for (; *prefix; ++text, ++prefix) {
        if (!*text || !SameChar(*text, *prefix, ignoreCase)) return false;
    }
    return true;
}
