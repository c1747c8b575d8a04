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
 * definitions at the end of this header). The 63 exports of a release line 3
 * deliverable, in ordinal order, with the one symbol (Itanium ABI) that
 * carries each. A constructor has a complete-object (C1) and a base-object
 * (C2) form, a destructor D1 and D2; only the form a host calls is exported:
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
 * mangle as l/m whatever their width).
 *
 *   1  XKFixedString<4>(const XKFixedString<4>&)     _ZN13XKFixedStringILj4EEC1ERKS0_
 *   2  XKFixedString<4>()                            _ZN13XKFixedStringILj4EEC1Ev
 *   3  XKFixedStringBase(char*, uint32_t)            _ZN17XKFixedStringBaseC2EPcj
 *   4  ~XKFixedString<4>()                           _ZN13XKFixedStringILj4EED1Ev
 *   5  ~XKFixedStringBase() (protected)              _ZN17XKFixedStringBaseD2Ev
 *   6  XKFixedString<4>::operator=(const XKFixedString<4>&)
 *                                                    _ZN13XKFixedStringILj4EEaSERKS0_
 *   7  operator=(const XKFixedStringBase&)           _ZN17XKFixedStringBaseaSERKS_
 *   8  operator=(char)                               _ZN17XKFixedStringBaseaSEc
 *   9  operator=(const char*)                        _ZN17XKFixedStringBaseaSEPKc
 *  10  operator<<(const XKFixedStringBase&)          _ZN17XKFixedStringBaselsERKS_
 *  11  operator<<(char)                              _ZN17XKFixedStringBaselsEc
 *  12  operator<<(short)                             _ZN17XKFixedStringBaselsEs
 *  13  operator<<(int)                               _ZN17XKFixedStringBaselsEi
 *  14  operator<<(unsigned int)                      _ZN17XKFixedStringBaselsEj
 *  15  operator<<(long)                              _ZN17XKFixedStringBaselsEl
 *  16  operator<<(unsigned long)                     _ZN17XKFixedStringBaselsEm
 *  17  operator<<(float)                             _ZN17XKFixedStringBaselsEf
 *  18  operator<<(double)                            _ZN17XKFixedStringBaselsEd
 *  19  operator<<(const char*)                       _ZN17XKFixedStringBaselsEPKc
 *  20  operator<<(long long)                         _ZN17XKFixedStringBaselsEx
 *  21  operator<<(unsigned long long)                _ZN17XKFixedStringBaselsEy
 *  22  operator<<(bool)                              _ZN17XKFixedStringBaselsEb
 *  23  operator[](uint32_t) -> char&                 _ZN17XKFixedStringBaseixEj
 *  24  operator[](uint32_t) const -> char            _ZNK17XKFixedStringBaseixEj
 *  25  append(char, uint32_t)                        _ZN17XKFixedStringBase6appendEcj
 *  26  append(const char*, const char*)              _ZN17XKFixedStringBase6appendEPKcS1_
 *  27  append(const char*)                           _ZN17XKFixedStringBase6appendEPKc
 *  28  append(const char*, uint32_t)                 _ZN17XKFixedStringBase6appendEPKcj
 *  29  append_double_with_precision(double, int)     _ZN17XKFixedStringBase28append_double_with_precisionEdi
 *  30  append_hex_binary(const unsigned char*, uint32_t)
 *                                                    _ZN17XKFixedStringBase17append_hex_binaryEPKhj
 *  31  append_uint(unsigned long long, int)          _ZN17XKFixedStringBase11append_uintEyi
 *  32  assign(const char*)                           _ZN17XKFixedStringBase6assignEPKc
 *  33  assign(const char*, uint32_t)                 _ZN17XKFixedStringBase6assignEPKcj
 *  34  c_str() const                                 _ZNK17XKFixedStringBase5c_strEv
 *  35  capacity()                                    _ZN17XKFixedStringBase8capacityEv
 *  36  case_insensitive_compare(const XKFixedStringBase&) const
 *                                                    _ZNK17XKFixedStringBase24case_insensitive_compareERKS_
 *  37  case_insensitive_compare(const char*) const   _ZNK17XKFixedStringBase24case_insensitive_compareEPKc
 *  38  clear()                                       _ZN17XKFixedStringBase5clearEv
 *  39  compare(const XKFixedStringBase&) const       _ZNK17XKFixedStringBase7compareERKS_
 *  40  compare(const char*) const                    _ZNK17XKFixedStringBase7compareEPKc
 *  41  empty() const                                 _ZNK17XKFixedStringBase5emptyEv
 *  42  erase(uint32_t, uint32_t)                     _ZN17XKFixedStringBase5eraseEjj
 *  43  erase_all_not_of(const char*)                 _ZN17XKFixedStringBase16erase_all_not_ofEPKc
 *  44  erase_all_of(const char*)                     _ZN17XKFixedStringBase12erase_all_ofEPKc
 *  45  find(char) const                              _ZNK17XKFixedStringBase4findEc
 *  46  find(const char*) const                       _ZNK17XKFixedStringBase4findEPKc
 *  47  find_first_not_of(const char*, uint32_t) const
 *                                                    _ZNK17XKFixedStringBase17find_first_not_ofEPKcj
 *  48  find_first_of(const char*, uint32_t) const    _ZNK17XKFixedStringBase13find_first_ofEPKcj
 *  49  find_last_not_of(const char*, uint32_t) const _ZNK17XKFixedStringBase16find_last_not_ofEPKcj
 *  50  find_last_of(const char*, uint32_t) const     _ZNK17XKFixedStringBase12find_last_ofEPKcj
 *  51  hexdigits (data, const char[17])              _ZN17XKFixedStringBase9hexdigitsE
 *  52  length() const                                _ZNK17XKFixedStringBase6lengthEv
 *  53  max_size()                                    _ZN17XKFixedStringBase8max_sizeEv
 *  54  npos (data, const uint32_t)                   _ZN17XKFixedStringBase4nposE
 *  55  peek()                                        _ZN17XKFixedStringBase4peekEv
 *  56  resize(uint32_t)                              _ZN17XKFixedStringBase6resizeEj
 *  57  reverse(char*, char*)                         _ZN17XKFixedStringBase7reverseEPcS0_
 *  58  reverse()                                     _ZN17XKFixedStringBase7reverseEv
 *  59  size() const                                  _ZNK17XKFixedStringBase4sizeEv
 *  60  to_lower()                                    _ZN17XKFixedStringBase8to_lowerEv
 *  61  to_upper()                                    _ZN17XKFixedStringBase8to_upperEv
 *  62  GuitarGateCompMproc (gatecomp.h)              GuitarGateCompMproc
 *  63  GuitarGateCompSproc (gatecomp.h)              GuitarGateCompSproc
 *
 * The members of XKFixedString<4> come from an explicit instantiation and are
 * weak definitions (nm: W); all others are strong (T, and R for the data).
 *
 * The export lists decide what a deliverable exports: the linker version
 * script on ELF (module/line3.map), the .def file with the ordinals above on
 * Windows (module/line3.def; mingw-w64 gives the same names). Nothing else
 * exports: the other constructor and destructor forms stay in the library as
 * local symbols.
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
    GATECOMP_STRING_API void assign(const char* s);
    GATECOMP_STRING_API void assign(const char* s, uint32_t count);

    // --- element access and length ------------------------------------------
    // The byte at index min(i, capacity()): an index at or past the length
    // reaches the terminator or the bytes behind it, never past the storage.
    GATECOMP_STRING_API char operator[](uint32_t i) const;
    GATECOMP_STRING_API char& operator[](uint32_t i);
    // Sets the length to min(n, capacity()) and returns it. Growing keeps
    // whatever the buffer holds in the added characters.
    GATECOMP_STRING_API uint32_t resize(uint32_t n);
    GATECOMP_STRING_API uint32_t capacity();
    GATECOMP_STRING_API uint32_t max_size();
    // The buffer, for direct writing; a caller who overwrites the terminator
    // restores it with c_str().
    GATECOMP_STRING_API char* peek();
    // Stores the terminator at the length, then returns the buffer.
    GATECOMP_STRING_API const char* c_str() const;
    GATECOMP_STRING_API void clear();
    GATECOMP_STRING_API uint32_t size() const;
    GATECOMP_STRING_API uint32_t length() const;
    GATECOMP_STRING_API bool empty() const;

    // --- in-place editing ---------------------------------------------------
    // Reverses any range [first, last); uses nothing of the object.
    GATECOMP_STRING_API void reverse(char* first, char* last);
    GATECOMP_STRING_API void reverse();
    // ASCII letters only; no locale, bytes 0x80 and above unchanged.
    GATECOMP_STRING_API void to_lower();
    GATECOMP_STRING_API void to_upper();
    // Removes min(count, length - pos) characters from pos; nothing at all
    // happens when pos >= length or count is 0.
    GATECOMP_STRING_API void erase(uint32_t pos, uint32_t count);

    // --- appending (stops silently at the capacity) -------------------------
    GATECOMP_STRING_API void append(char c, uint32_t count);
    // Up to the first 0 of s; a null s changes nothing.
    GATECOMP_STRING_API void append(const char* s);
    // The bytes of [first, last), 0 bytes included; first >= last appends
    // nothing and reads nothing.
    GATECOMP_STRING_API void append(const char* first, const char* last);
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
