/*
 * Implements the bounded tokenizer and its character predicates. Each scanner resets the write
 * position, walks *p over the characters it accepts while toke_accept copies them until the token
 * is full, then terminates and returns the buffer, so every call overwrites the previous token.
 * The typed scanners chain run scanners to find a number's extent. They then convert the buffer
 * with C-locale strtod, strtol or strtoul. A null *p is replaced by the empty text before a scan.
 */
#include "display/Toke.h"

#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

// Each set is a terminated string, and toke_is_ch_in_str rejects 0, so no terminator is ever a
// member.
const char white_chars[] = " \t\n\r";
const char digits[] = "0123456789";
const char int_chars[] = "0123456789+-";
const char hex_chars[] = "abcdefABCDEF0123456789+-";
const char float_chars[] = "0123456789.-+eE";

namespace
{
// Spaces and tabs only, so toke_string and toke_quotestr do not skip past a line end.
const char kSpaceTab[] = " \t";

// Numbers in preset files and typed values use a full stop whatever numeric
// locale the host process runs with (a host that sets a decimal comma would
// otherwise read "0.5" as 0 and the next save would keep it).
double ReadCNumber(const char* text)
{
    // Made once, on the first call; if newlocale fails, conversion falls back to strtod in the
    // process's current locale.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0))
        return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, cLocale);
}
const char kQuote[] = "\"";

// Saturates rather than wrapping a value the narrower type cannot hold.
template <typename T>
bool StoreNarrowed(bool ok, long l, T* v)
{
    if (!ok)
        return false;
    // e.g. for short, 40000 stores 32767 and -40000 stores -32768; a failed read leaves *v
    // untouched.
    const long lo = std::numeric_limits<T>::min();
    const long hi = std::numeric_limits<T>::max();
    *v = static_cast<T>(l < lo ? lo : (l > hi ? hi : l));
    return true;
}

// A null text reads as the empty text.
const char* Text(const char** p)
{
    if (*p == nullptr)
        *p = "";
    return *p;
}
} // namespace

// A size below 1 becomes 1, whose tokens hold no characters; size 128 holds tokens of up to 127
// characters.
Toke::Toke(int size, int flagBits)
    : bufSize(size < 1 ? 1 : size), flags(static_cast<uint32_t>(flagBits)), buf(nullptr),
      wp(nullptr), spare{0}
{
    buf = static_cast<char*>(LibAlloc(static_cast<size_t>(bufSize) + 1));
    if (buf == nullptr)
    {
        // Scanning still walks the text; every token reads as empty.
        if (gKoLogLevel >= 1)
            KoLog1("Toke", "token buffer of %lld characters could not be allocated",
                   static_cast<long long>(bufSize));
        // With bufSize 1, toke_accept and toke_write add nothing, so spare holds only the
        // terminator.
        bufSize = 1;
        buf = spare;
    }
    wp = buf;
    *wp = 0;
}

Toke::~Toke()
{
    if (buf != spare)
        LibFree(buf);
}

void Toke::toke_init()
{
    wp = buf;
}

void Toke::toke_accept(int c)
{
    // e.g. with bufSize 4, characters land at 0, 1 and 2, and the terminator at 3.
    if (wp - buf < bufSize - 1)
        *wp++ = static_cast<char>(c);
}

void Toke::toke_terminate()
{
    *wp = 0;
}

void Toke::toke_write(const char* s, unsigned long n)
{
    // Room is what toke_accept would still take: with bufSize 8 and 5 written, a write of 4 copies
    // 2.
    const unsigned long room = static_cast<unsigned long>(bufSize - 1 - (wp - buf));
    if (n > room)
        n = room;
    std::memcpy(wp, s, n);
    wp += n;
}

const char* Toke::TakeRun(const char** p, const char* set, bool inSet)
{
    toke_init();
    const char* s = Text(p);
    // The whole run is consumed even after the token is full; inSet picks a run of set members
    // (toke_in) or of non-members (toke_notin).
    while (*s != 0 && toke_is_ch_in_str(*s, set) == inSet)
        toke_accept(*s++);
    *p = s;
    toke_terminate();
    return buf;
}

const char* Toke::TakeRunFunc(const char** p, TokePredicate pred, bool want)
{
    toke_init();
    const char* s = Text(p);
    // The cast hands predicates 0..255 for bytes above 127 rather than negative values.
    while (*s != 0 && pred(static_cast<unsigned char>(*s)) == want)
        toke_accept(*s++);
    *p = s;
    toke_terminate();
    return buf;
}

const char* Toke::toke_in(const char** p, const char* set)
{
    return TakeRun(p, set, true);
}

const char* Toke::toke_notin(const char** p, const char* set)
{
    return TakeRun(p, set, false);
}

const char* Toke::toke_in1(const char** p, const char* set)
{
    toke_init();
    const char* s = Text(p);
    // At most one character is taken; *p moves only on a match, and the end of the text does not
    // match.
    if (toke_is_ch_in_str(*s, set))
    {
        toke_accept(*s);
        *p = s + 1;
    }
    toke_terminate();
    return buf;
}

const char* Toke::toke_in_func(const char** p, TokePredicate pred)
{
    return TakeRunFunc(p, pred, true);
}

const char* Toke::toke_notin_func(const char** p, TokePredicate pred)
{
    return TakeRunFunc(p, pred, false);
}

const char* Toke::toke_white(const char** p)
{
    return toke_in(p, white_chars);
}

const char* Toke::toke_whitesp(const char** p)
{
    return toke_in(p, kSpaceTab);
}

const char* Toke::toke_string(const char** p)
{
    // A newline is not skipped here and ends the following run at once, so "\nabc" gives an empty
    // token.
    toke_whitesp(p);
    return toke_notin(p, white_chars);
}

const char* Toke::toke_quotestr(const char** p)
{
    toke_whitesp(p);
    // Quoted text keeps its blanks: "a b" c gives a b and leaves *p at the blank before c; without
    // a closing quote the rest of the text is taken.
    if (**p != '"')
        return toke_notin(p, white_chars);
    ++*p;
    toke_notin(p, kQuote);
    if (**p == '"')
        ++*p;
    return buf;
}

bool Toke::toke_float_str(const char** p, char** out)
{
    toke_white(p);
    const char* start = *p;
    toke_in(p, "-");
    // Each toke_in call overwrites the token, so these calls only measure the parts. A failed read
    // leaves *p after what it consumed, so "1e" ends past the e.
    const bool intDigits = *toke_in(p, digits) != 0;
    toke_in(p, ".");
    const bool fracDigits = *toke_in(p, digits) != 0;
    if (!intDigits && !fracDigits)
        return false;
    if (*toke_in1(p, "eE") != 0)
    {
        toke_in1(p, "+-");
        if (*toke_in(p, digits) == 0)
            return false;
    }
    toke_init();
    // The whole span is copied from start: " -1.5e3x" gives "-1.5e3" with *p at x. A span longer
    // than bufSize - 1 is cut, and the cut text is what gets converted.
    toke_write(start, static_cast<unsigned long>(*p - start));
    toke_terminate();
    // Only a token buffer too small to hold a character leaves it empty.
    if (buf[0] == 0)
        return false;
    if (out != nullptr)
        *out = buf;
    return true;
}

bool Toke::StrictStopOk(const char* p) const
{
    // With kStrict, "12abc" is refused after the number has been consumed.
    return (flags & kStrict) == 0 || *p == 0 || toke_is_white(static_cast<unsigned char>(*p));
}

bool Toke::toke_double(const char** p, double* v)
{
    if (!toke_float_str(p, nullptr) || !StrictStopOk(*p))
        return false;
    // strtod, not atof: the same reading, with a defined result when out of range.
    *v = ReadCNumber(buf);
    return true;
}

bool Toke::toke_float(const char** p, float* v)
{
    double d = 0.0;
    // e.g. for "1e400", strtod returns HUGE_VAL, which is stored as FLT_MAX.
    if (!toke_double(p, &d))
        return false;
    // A double beyond the float range has no float value (undefined conversion).
    if (d > FLT_MAX)
        d = FLT_MAX;
    else if (d < -FLT_MAX)
        d = -FLT_MAX;
    *v = static_cast<float>(d);
    return true;
}

bool Toke::IntRun(const char** p)
{
    toke_white(p);
    if (**p == 0)
        return false;
    // An empty run converts nothing: a failure, not a zero.
    if (*toke_in(p, int_chars) == 0)
        return false;
    // The run may mix signs and digits; strtol reads only its leading valid part, so "12-3" reads
    // 12.
    return StrictStopOk(*p);
}

bool Toke::toke_long(const char** p, long* v)
{
    if (!IntRun(p))
        return false;
    // strtol saturates where atol would be undefined.
    *v = std::strtol(buf, nullptr, 10);
    return true;
}

bool Toke::toke_int(const char** p, int* v)
{
    long l = 0;
    const bool ok = toke_long(p, &l);
    return StoreNarrowed(ok, l, v);
}

bool Toke::toke_short(const char** p, short* v)
{
    long l = 0;
    const bool ok = toke_long(p, &l);
    return StoreNarrowed(ok, l, v);
}

bool Toke::toke_hex(const char** p, long* v)
{
    toke_white(p);
    if (**p == 0)
        return false;
    toke_in(p, hex_chars);
    if (!StrictStopOk(*p))
        return false;
    // strtoul reads what "%lx" reads from a run of hex_chars and, unlike
    // sscanf, has a defined result when the value does not fit.
    char* end = nullptr;
    // A run with no hex digit, such as "+", leaves end at buf and the read fails.
    const unsigned long u = std::strtoul(buf, &end, 16);
    if (end == buf)
        return false;
    *v = static_cast<long>(u);
    return true;
}

bool Toke::toke_str(const char** p, char* dst)
{
    toke_white(p);
    toke_notin(p, white_chars);
    // Copies the token and its terminator, at most bufSize bytes; dst gets "" even when false is
    // returned.
    std::memcpy(dst, buf, static_cast<size_t>(wp - buf) + 1);
    return buf[0] != 0;
}

//==============================================================================
bool toke_is_ch_in_str(int c, const char* set)
{
    // 0 is never a member, so scans stop at terminators. Bytes compare as unsigned char, so a
    // signed char matches its 128..255 int value.
    if (c == 0 || set == nullptr)
        return false;
    for (; *set != 0; ++set)
        if (static_cast<unsigned char>(*set) == static_cast<unsigned char>(c))
            return true;
    return false;
}

bool toke_is_str_in_str(const char* s, const char* set)
{
    if (s == nullptr)
        return false;
    for (; *s != 0; ++s)
        if (toke_is_ch_in_str(*s, set))
            return true;
    return false;
}

bool toke_is_alpha(int c)
{
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool toke_is_digit(int c)
{
    return c >= '0' && c <= '9';
}

bool toke_is_alpha_num(int c)
{
    return toke_is_alpha(c) || toke_is_digit(c);
}

bool toke_is_white(int c)
{
    return toke_is_ch_in_str(c, white_chars);
}

bool toke_test_str(const char* s, TokePredicate pred)
{
    // True for a null or empty text; NonEmptyAll adds the non-empty test for the string
    // predicates.
    if (s == nullptr)
        return true;
    for (; *s != 0; ++s)
        if (!pred(static_cast<unsigned char>(*s)))
            return false;
    return true;
}

namespace
{
bool NonEmptyAll(const char* s, TokePredicate pred)
{
    return s != nullptr && *s != 0 && toke_test_str(s, pred);
}
} // namespace

bool toke_is_alpha_num(const char* s)
{
    return NonEmptyAll(s, toke_is_alpha_num);
}

bool toke_is_alpha(const char* s)
{
    return NonEmptyAll(s, toke_is_alpha);
}

bool toke_is_digit(const char* s)
{
    return NonEmptyAll(s, toke_is_digit);
}

bool toke_is_white(const char* s)
{
    return NonEmptyAll(s, toke_is_white);
}

bool toke_consistsof(const char* s, const char* set)
{
    if (s == nullptr)
        return true;
    for (; *s != 0; ++s)
        if (!toke_is_ch_in_str(*s, set))
            return false;
    return true;
}
