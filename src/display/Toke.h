#pragma once

#include <cstdint>

// Character-class tokenizer over a line of text. Each scanner walks a text
// pointer (*p) over the run of characters it accepts and collects the run in
// a bounded token buffer: a long run is consumed whole, its token is cut to
// bufSize - 1 characters. A returned token is the buffer itself, valid until
// the next scanner call. The text pointer is never moved back.

extern const char white_chars[]; // " \t\n\r"
extern const char digits[];      // "0123456789"
extern const char int_chars[];   // "0123456789+-"
extern const char hex_chars[];   // "abcdefABCDEF0123456789+-"
extern const char float_chars[]; // "0123456789.-+eE"

using TokePredicate = bool (*)(int c);

class Toke
{
public:
    // flags bit 0: a number must be followed by the end of the text or white space.
    static constexpr uint32_t kStrict = 1;

    Toke(int bufSize, int flags);
    ~Toke();
    Toke(const Toke&) = delete;
    Toke& operator=(const Toke&) = delete;

    //==============================================================================
    // Building the token by hand.
    void toke_init();
    // Appends c unless the token is full.
    void toke_accept(int c);
    void toke_terminate();
    // Appends as much of s[0..n) as fits; no terminator.
    void toke_write(const char* s, unsigned long n);

    //==============================================================================
    // Scanners returning the token.
    const char* toke_in(const char** p, const char* set);
    const char* toke_in1(const char** p, const char* set);
    const char* toke_notin(const char** p, const char* set);
    const char* toke_in_func(const char** p, TokePredicate pred);
    const char* toke_notin_func(const char** p, TokePredicate pred);
    // A run of white_chars.
    const char* toke_white(const char** p);
    // A run of spaces and tabs.
    const char* toke_whitesp(const char** p);
    // Spaces and tabs, then a run of non-white characters.
    const char* toke_string(const char** p);
    // Spaces and tabs, then a double-quoted text (quotes dropped) or a run of non-white characters.
    const char* toke_quotestr(const char** p);

    //==============================================================================
    // Typed scanners: true when a value was read.
    // White space, then [-]* digits* [.]* digits* ([eE][+-]?digits+)? with at
    // least one digit; a leading '+' is not a number. *out = the token.
    bool toke_float_str(const char** p, char** out);
    bool toke_double(const char** p, double* v);
    // Out-of-range values saturate at the largest finite float.
    bool toke_float(const char** p, float* v);
    // White space, then a run of int_chars; out-of-range values saturate.
    bool toke_long(const char** p, long* v);
    bool toke_int(const char** p, int* v);
    bool toke_short(const char** p, short* v);
    // White space, then a run of hex_chars read as hexadecimal ("0x1F" reads 0).
    bool toke_hex(const char** p, long* v);
    // White space, then a run of non-white characters copied into dst (bufSize characters).
    bool toke_str(const char** p, char* dst);

    //==============================================================================
    int64_t bufSize; // a token holds at most bufSize - 1 characters
    uint32_t flags;
    char* buf; // bufSize + 1 characters, owned
    char* wp;  // write position in buf

private:
    const char* TakeRun(const char** p, const char* set, bool inSet);
    const char* TakeRunFunc(const char** p, TokePredicate pred, bool want);
    bool StrictStopOk(const char* p) const;
    bool IntRun(const char** p);

    // Stands in for buf when it cannot be allocated, so that the scanners
    // still walk the text and every token is empty.
    char spare[1];
};

//==============================================================================
// Character predicates; the string forms are false for an empty text.
bool toke_is_ch_in_str(int c, const char* set);
bool toke_is_str_in_str(const char* s, const char* set);
bool toke_is_alpha_num(int c);
bool toke_is_alpha(int c);
bool toke_is_digit(int c);
bool toke_is_white(int c);
// pred is true for every character of s (true for an empty text).
bool toke_test_str(const char* s, TokePredicate pred);
bool toke_is_alpha_num(const char* s);
bool toke_is_alpha(const char* s);
bool toke_is_digit(const char* s);
bool toke_is_white(const char* s);
// Every character of s is in set; true for an empty text.
bool toke_consistsof(const char* s, const char* set);
