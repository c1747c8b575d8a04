/*
 * Fixed-capacity string, exported by the release line 3 deliverables.
 *
 * XKFixedStringBase is a character string over storage it does not own. Its
 * capacity is fixed when it is constructed; whatever would grow the text past
 * it is dropped without any indication. No member allocates, throws or reports
 * an error. XKFixedString<N> carries storage for N characters and their
 * terminator inline, so a string can live on the stack or inside a record,
 * while code taking an XKFixedStringBase& serves every capacity.
 *
 * Conventions every member keeps:
 *  - The text is [buffer, text_end); its length is text_end - buffer, from 0
 *    to buffer_capacity. The storage behind buffer has buffer_capacity + 1
 *    bytes.
 *  - Members that append, assign, resize or erase end by storing 0 at
 *    text_end, so the buffer can be handed out as a zero-terminated string.
 *    Exceptions, which store nothing: append/operator<< with a null
 *    const char*, append_hex_binary with a count of 0, assigning an object to
 *    itself, and the erasing members when they have nothing to remove.
 *  - The length is counted, not searched: a 0 character may stand inside the
 *    text. Members that read a string as zero-terminated (copying from another
 *    fixed string, the comparisons, the set searches) stop at the first 0.
 *  - Bytes behind the terminator are not part of the text and are never
 *    cleared.
 *  - Positions are unsigned 32-bit indices from buffer; a search that finds
 *    nothing returns npos (0xFFFFFFFF).
 *  - Const members write too: c_str(), the comparisons, copying from another
 *    fixed string and inserting one store a terminator into the string they
 *    read. Sharing one object between threads needs outside locking, also for
 *    reading.
 *  - A source that lies inside the string's own buffer (for example
 *    s.append(s.c_str()), s << s, s.assign(s.c_str() + 1)) is read as it was
 *    before the call: the result is that of copying the source first.
 *
 * Exports. Each member below is marked GATECOMP_STRING_API; the instance
 * XKFixedString<4> is instantiated in the library and exported whole (hosts
 * use that copy; other capacities are instantiated by the host from the
 * definitions at the end of this header). module/exports.txt lists the
 * exports of a release line 3 deliverable, each with its one symbol (Itanium
 * ABI); on Windows, its place in the list is its ordinal. The build
 * makes the linker version script (ELF) and the .def file (Windows) from that
 * list, and nothing else exports: the other constructor and destructor forms
 * stay in the library as local symbols. A constructor has a complete-object
 * (C1) and a base-object (C2) form, a destructor D1 and D2; only the form a
 * host calls is exported:
 *  - XKFixedString<4>: C1 and D1, called for every XKFixedString<4> a host
 *    creates (on the stack, inside a record, on the heap). A host class that
 *    derives from XKFixedString<4> would need its C2/D2, which are not
 *    exported: derive from XKFixedStringBase, or hold an XKFixedString<4>.
 *  - XKFixedStringBase: C2 and D2, called by the constructors and destructors
 *    of XKFixedString<N> (N other than 4 instantiated by the host) and of a
 *    host's own classes derived from the base, which only ever exists inside
 *    a derived object.
 * There are no virtual members, so no deleting destructor (D0) and no vtable.
 * The same names hold for i386 and x86_64 Linux: every parameter is a builtin
 * type whose mangling does not change with the word size (uint32_t is
 * unsigned int, the 64-bit types are long long, and long/unsigned long
 * mangle as l/m whatever their width). The members of XKFixedString<4> come
 * from an explicit instantiation and are weak definitions (nm: W); all others
 * are strong (T, and R for the data).
 */
#ifndef GATECOMP_FIXED_STRING_H
#define GATECOMP_FIXED_STRING_H

#ifndef __cplusplus
#error "gatecomp/fixed_string.h is a C++ header"
#endif

#include <stdint.h>

#if defined(_WIN32)
#if defined(GATECOMP_BUILDING_LIBRARY)
// Not dllexport: that would export every constructor and destructor form
// whatever the .def file lists, at ordinals after those it gives.
#define GATECOMP_STRING_API
#else
#define GATECOMP_STRING_API __declspec(dllimport)
#endif
#else
#define GATECOMP_STRING_API __attribute__((visibility("default")))
#endif

class XKFixedStringBase {
public:
    // Returned by the searches when nothing is found.
    GATECOMP_STRING_API static const uint32_t npos = 0xFFFFFFFFu;
    // Digit table of append_hex_binary: "0123456789ABCDEF" and a terminator.
    GATECOMP_STRING_API static const char hexdigits[17];

    // Text over `storage`, which must hold capacity + 1 bytes; starts empty
    // (only storage[0] is written). The object never frees the storage.
    GATECOMP_STRING_API XKFixedStringBase(char* storage, uint32_t capacity);

    // Two strings over one buffer would edit each other's text: a string is
    // copied by value through XKFixedString<N>, never as a base.
    XKFixedStringBase(const XKFixedStringBase&) = delete;

    // --- assignment ---------------------------------------------------------
    // Copies other's text up to its first 0 character or the capacity. Does
    // nothing when other is this object.
    GATECOMP_STRING_API XKFixedStringBase& operator=(const XKFixedStringBase& other);
    // clear(), then append(s); a null s leaves the string empty.
    GATECOMP_STRING_API XKFixedStringBase& operator=(const char* s);
    // clear(), then one character; c = 0 gives length 1.
    GATECOMP_STRING_API XKFixedStringBase& operator=(char c);
    // The text of s up to its first 0 or the capacity; a null s leaves the
    // string empty.
    GATECOMP_STRING_API void assign(const char* s);
    // The first min(count, capacity()) bytes of s, 0 bytes included.
    GATECOMP_STRING_API void assign(const char* s, uint32_t count);

    // --- element access and length ------------------------------------------
    // The byte at index min(i, capacity()): an index at or past the length
    // reaches the terminator or the bytes behind it, never past the storage.
    GATECOMP_STRING_API char operator[](uint32_t i) const;
    GATECOMP_STRING_API char& operator[](uint32_t i);
    // Sets the length to min(n, capacity()) and returns it. Growing keeps
    // whatever the buffer holds in the added characters.
    GATECOMP_STRING_API uint32_t resize(uint32_t n);
    // Both: the characters the text can hold, terminator not counted.
    GATECOMP_STRING_API uint32_t capacity();
    GATECOMP_STRING_API uint32_t max_size();
    // The buffer, for direct writing; a caller who overwrites the terminator
    // restores it with c_str().
    GATECOMP_STRING_API char* peek();
    // Stores the terminator at the length, then returns the buffer.
    GATECOMP_STRING_API const char* c_str() const;
    // Length 0; stores the terminator at the start of the buffer.
    GATECOMP_STRING_API void clear();
    // Both: the length, counted (inner 0 characters included).
    GATECOMP_STRING_API uint32_t size() const;
    GATECOMP_STRING_API uint32_t length() const;
    // Whether the length is 0.
    GATECOMP_STRING_API bool empty() const;

    // --- in-place editing ---------------------------------------------------
    // Reverses any range [first, last); uses nothing of the object.
    GATECOMP_STRING_API void reverse(char* first, char* last);
    // Reverses the text; the terminator stays where it is.
    GATECOMP_STRING_API void reverse();
    // ASCII letters only; no locale, bytes 0x80 and above unchanged.
    GATECOMP_STRING_API void to_lower();
    GATECOMP_STRING_API void to_upper();
    // Removes min(count, length - pos) characters from pos; nothing at all
    // happens when pos >= length or count is 0.
    GATECOMP_STRING_API void erase(uint32_t pos, uint32_t count);

    // --- appending (stops silently at the capacity) -------------------------
    // count copies of c (0 included).
    GATECOMP_STRING_API void append(char c, uint32_t count);
    // Up to the first 0 of s; a null s changes nothing.
    GATECOMP_STRING_API void append(const char* s);
    // The bytes of [first, last), 0 bytes included; first >= last appends
    // nothing and reads nothing.
    GATECOMP_STRING_API void append(const char* first, const char* last);
    // The first count bytes of s, 0 bytes included.
    GATECOMP_STRING_API void append(const char* s, uint32_t count);

    // --- formatting ---------------------------------------------------------
    // Characters are appended as they are (0 included); strings up to their
    // first 0 (nothing for a null pointer); integers in decimal, a negative
    // value as '-' and its magnitude; booleans as "true"/"false"; double with
    // 10 and float with 5 digits after the point.
    GATECOMP_STRING_API XKFixedStringBase& operator<<(const XKFixedStringBase& other);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(char c);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(short v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(int v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(unsigned int v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(long v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(unsigned long v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(float v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(double v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(const char* s);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(long long v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(unsigned long long v);
    GATECOMP_STRING_API XKFixedStringBase& operator<<(bool b);
    // Digits '0'-'9', 'A'-'Z' of value in base 2 to 36. A number that does
    // not fit keeps its least significant digits. Any other base appends
    // nothing (the terminator is still written).
    GATECOMP_STRING_API void append_uint(unsigned long long value, int base);
    // The C library's "%.*f" conversion, cut to its first 31 characters; a
    // negative precision means 6 digits.
    GATECOMP_STRING_API void append_double_with_precision(double value, int precision);
    // Two upper-case hex digits per byte, from data[count - 1] down to
    // data[0]; a count of 0 changes nothing, not even the terminator.
    GATECOMP_STRING_API void append_hex_binary(const unsigned char* data, uint32_t count);

    // --- comparison ---------------------------------------------------------
    // Byte order of the zero-terminated texts (bytes unsigned): -1, 0 or +1.
    // A null s, or an other whose buffer is null, gives +1.
    GATECOMP_STRING_API int compare(const char* s) const;
    GATECOMP_STRING_API int compare(const XKFixedStringBase& other) const;
    // Difference of the first differing bytes after folding 'A'-'Z' to
    // lower case (so "[\]^_`" sort before the letters). Null as compare().
    GATECOMP_STRING_API int case_insensitive_compare(const char* s) const;
    GATECOMP_STRING_API int case_insensitive_compare(const XKFixedStringBase& other) const;

    // --- search -------------------------------------------------------------
    // First index of c in the whole counted text, inner 0 characters included.
    GATECOMP_STRING_API uint32_t find(char c) const;
    // First start of s in the counted text; an empty s finds nothing.
    GATECOMP_STRING_API uint32_t find(const char* s) const;
    // Set searches: `set` is a zero-terminated set of characters (0 is never a
    // member); `pos` is the lowest index examined, also for the find_last_*
    // forms. pos >= length returns npos without reading the set. The *_of
    // forms stop at the first 0 character of the text; the *_not_of forms
    // treat a 0 character as a non-member.
    GATECOMP_STRING_API uint32_t find_first_of(const char* set, uint32_t pos = 0) const;
    GATECOMP_STRING_API uint32_t find_last_of(const char* set, uint32_t pos = 0) const;
    GATECOMP_STRING_API uint32_t find_first_not_of(const char* set, uint32_t pos = 0) const;
    GATECOMP_STRING_API uint32_t find_last_not_of(const char* set, uint32_t pos = 0) const;
    // Removes every member of set before the first 0 character of the text /
    // every non-member in the whole text; the rest keeps its order.
    GATECOMP_STRING_API void erase_all_of(const char* set);
    GATECOMP_STRING_API void erase_all_not_of(const char* set);

protected:
    // Does nothing: the base never owns its buffer. Protected and non-virtual,
    // so a complete object is always of a class that supplies the storage.
    GATECOMP_STRING_API ~XKFixedStringBase();

    char* buffer;              // first character; fixed at construction
    uint32_t buffer_capacity;  // characters the text can hold, terminator not counted
    char* text_end;            // one past the last character; the terminator lies here
};

// A fixed string with storage for N characters and a terminator inline.
template <unsigned N>
class XKFixedString : public XKFixedStringBase {
public:
    // Empty; only storage[0] is written.
    XKFixedString();
    // Empty, then other's text appended as operator<< does (up to other's
    // first 0 character). The bytes behind other's text are not copied.
    XKFixedString(const XKFixedString& other);
    // Does nothing: the storage goes with the object.
    ~XKFixedString();
    // Assigns the text through the base, then copies the whole storage
    // (N + 1 bytes), so the bytes behind the text equal other's as well.
    XKFixedString& operator=(const XKFixedString& other);

    using XKFixedStringBase::operator=;

private:
    char storage[N + 1];
};

template <unsigned N>
XKFixedString<N>::XKFixedString() : XKFixedStringBase(storage, N) {}

template <unsigned N>
XKFixedString<N>::XKFixedString(const XKFixedString& other) : XKFixedStringBase(storage, N) {
    *this << other;
}

template <unsigned N>
XKFixedString<N>::~XKFixedString() {}

template <unsigned N>
XKFixedString<N>& XKFixedString<N>::operator=(const XKFixedString& other) {
    XKFixedStringBase::operator=(other);
    // Byte by byte, so that assigning an object to itself is a plain no-op copy.
    for (unsigned i = 0; i <= N; ++i) storage[i] = other.storage[i];
    return *this;
}

// The library carries this instance; hosts link against its members.
extern template class GATECOMP_STRING_API XKFixedString<4>;

#endif /* GATECOMP_FIXED_STRING_H */
