// str: the framework's text string.
//
// One pointer to a shared, reference-counted record {text, refCount,
// capacity}. The null pointer is the empty string. Copies share the record;
// every mutating operation first takes a private copy when the record is
// shared, so a change is never visible through another str.
//
// Text is 8-bit characters ended by a NUL; length is always found by scanning
// for the NUL, so bytes after an embedded NUL are invisible. Ordering is by
// unsigned byte value (a prefix sorts first); it is the key order of every
// str-keyed map.
//
// The reference count is a plain integer: a string and all its copies belong
// to one thread at a time.
#ifndef VELM_FRAMEWORK_CORE_STR_H
#define VELM_FRAMEWORK_CORE_STR_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>

#if defined(__MINGW32__)
#define VELM_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__) || defined(__clang__)
#define VELM_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VELM_PRINTF_FORMAT(fmt, args)
#endif

class str {
public:
    // Flags of FindChar, Find and ReplaceAll (bits of one int32).
    enum {
        kIgnoreCase = 1,  // compare after converting ASCII a-z to A-Z
        kAll = 2,         // ReplaceAll: go on after the first replacement
        kBackwards = 4    // search backwards; the start counts from the end
    };

    // Smallest capacity of a record made by anything but a plain text copy.
    static constexpr int32_t kMinCapacity = 16;
    // Size of the formatting buffer; longer output is cut to one byte less.
    static constexpr int32_t kFormatBufferSize = 4096;

    // --- construction, assignment, destruction ---
    str() : mRec(nullptr) {}
    // Copy of a NUL-terminated text, capacity exactly length + 1. A null
    // pointer gives an empty record of capacity 16.
    str(const char* text);
    // Exactly n bytes from text and a NUL; capacity max(n + 1, 16). A null
    // text or a negative n gives an empty record.
    str(const char* text, int32_t n);
    str(const str& other);
    str(str&& other) noexcept : mRec(other.mRec) { other.mRec = nullptr; }
    ~str();

    str& operator=(const str& other);
    str& operator=(str&& other) noexcept;
    str& operator=(const char* text);

    // Assigns the printf-style formatted text (cut at 4,095 characters).
    void Printf(const char* format, ...) VELM_PRINTF_FORMAT(2, 3);

    // --- reading ---
    int32_t Length() const;
    // Never null: the null handle gives a static empty text.
    const char* CStr() const;
    // The character at index, or 0 when index is not below the length
    // (compared unsigned, so negative indexes give 0).
    char CharAt(int32_t index) const;
    // Decimal integer: leading white space, optional sign, digits up to the
    // first non-digit, clamped to the int32 range; 0 when there are none.
    int32_t ToInt() const;
    // Negative, 0 or positive, by unsigned bytes. The null handle equals an
    // empty text.
    int32_t Compare(const str& other) const;
    bool operator==(const str& other) const { return Compare(other) == 0; }
    bool operator!=(const str& other) const { return Compare(other) != 0; }
    bool operator<(const str& other) const { return Compare(other) < 0; }
    bool IsEmpty() const { return Length() == 0; }

    // Index of c, or -1. Backwards, start counts from the end: the search
    // begins at index length - 1 - start.
    int32_t FindChar(char c, int32_t flags, int32_t start) const;
    // Index of the first character of the match, or -1. An empty sub matches
    // at the first candidate. Backwards, candidates run from
    // length - len(sub) - start down to 0.
    int32_t Find(str sub, int32_t flags, int32_t start) const;
    // Index of the first character at or after start that is in set; the
    // length when there is none or start is not below the length.
    int32_t FindFirstOf(str set, int32_t start) const;
    // count characters from start; a negative count, or one that runs past
    // the end, takes the rest. A start outside the text or a count of 0 gives
    // an empty string.
    str Substring(int32_t start, int32_t count) const;

    static str Format(const char* format, ...) VELM_PRINTF_FORMAT(1, 2);
    static str FormatV(const char* format, va_list args) VELM_PRINTF_FORMAT(1, 0);

    // --- mutation (each takes a private copy first when shared) ---
    // Replaces the record by one of capacity max(capacity, 16) holding the old
    // contents. Never shrinks below what the current text needs.
    void Reserve(int32_t capacity);
    // Writes count bytes at position (-1, or any negative value: at the
    // current length) over whatever stands there, growing by doubling when
    // position + count + 1 exceeds the capacity; with terminate a NUL follows.
    // Returns position + count, usable as an append cursor.
    int32_t WriteAt(int32_t position, const char* data, int32_t count, bool terminate);
    // Appends other's text, growing to exactly the size needed (at least
    // 16). A loop of appends therefore reserves first (Reserve) to stay
    // linear.
    str& operator+=(const str& other);
    // ASCII A-Z to a-z, in place.
    void ToLower();
    // Replaces find by with, searching as Find does; flag kAll goes on after
    // each replacement (past the inserted text). An empty find changes nothing.
    void ReplaceAll(str find, str with, int32_t flags, int32_t start);
    // Removes count characters from start; a negative count, or one that runs
    // past the end, removes the rest. A start outside the text changes nothing.
    void Erase(int32_t start, int32_t count);

    // --- inspection (for tests and diagnostics) ---
    // Size of the text buffer in bytes; 0 for the null handle.
    int32_t Capacity() const;
    // Number of str values sharing the record; 0 for the null handle.
    int32_t RefCount() const;
    // True when both share one record (or both are null).
    bool SharesWith(const str& other) const { return mRec == other.mRec; }

private:
    struct Record;

    explicit str(Record* rec) : mRec(rec) {}
    static Record* NewRecord(int32_t capacity);
    static Record* NewRecordFrom(const char* text, int32_t n, int32_t capacity);
    static void Release(Record* rec);
    void MakeUnique();
    // Replaces the record by a unique one of the given capacity, copying
    // min(old capacity, capacity) bytes of the old buffer.
    void Regrow(int32_t capacity);

    friend str operator+(const str& a, const str& b);
    friend str operator+(const str& a, char c);

    Record* mRec;
};

str operator+(const str& a, const str& b);
str operator+(const str& a, char c);

// --- text helpers shared by the readers (plain C text) ---

// True when text begins with prefix (every text begins with ""). With
// str::kIgnoreCase in flags, ASCII letters compare without case, as in
// str::Find. A null text or prefix counts as "".
bool StartsWith(const char* text, const char* prefix, int32_t flags = 0);
inline bool StartsWith(const str& text, const char* prefix, int32_t flags = 0) {
    return StartsWith(text.CStr(), prefix, flags);
}
// Copies text into a buffer of size bytes: at most size - 1 characters, then
// a NUL. A null out or a size below 1 leaves everything alone; a null text
// counts as "".
void CopyBounded(char* out, int32_t size, const char* text);
// The white space of the C locale: space, tab, line feed, vertical tab, form
// feed and carriage return.
inline bool IsWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

namespace std {
template <>
struct hash<str> {
    size_t operator()(const str& s) const noexcept;
};
}  // namespace std

#endif  // VELM_FRAMEWORK_CORE_STR_H
