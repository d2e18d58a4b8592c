/*
 * Builds each log line in a stack buffer and hands it to the installed sink. The decorations come
 * first, chosen by the flags read once for that line, then the caller's formatted message. KoLog0
 * to KoLog5 fix the level and forward their arguments to KoLog. KoLogToFileFn is the sink that
 * writes to a FILE. Once the sink returns, low-level lines sent to the file sink are flushed and
 * synced so that they survive a crash.
 */
#include "log/KoLog.h"

#include "log/KoTime.h"

#include <cstring>
#include <pthread.h>
#include <unistd.h>

KoRelaxedAtomic<int> gKoLogLevel(3);
KoRelaxedAtomic<unsigned int> gKoLogFlags(kKoLogTime | kKoLogSource | kKoLogFinalBreak);
KoRelaxedAtomic<int> gKoLogFlushLevel(2);
KoRelaxedAtomic<uint32_t> gKoLogLastThreadID(0);

KoLogFn gKoLogFn = nullptr;
void* gKoLogFnArg = nullptr;
FILE* gKoLogFp = nullptr;

namespace
{
// This marker replaces the message when it does not fit. It ends in a line break of its own.
const char kTooLarge[] = "*log message too large*\n";

// The line lives on the caller's stack: kKoLogLineMax characters and the
// terminator, so that a final line break after a message that just fits
// still has its place.
struct LogLine
{
    int pos = 0;
    char text[kKoLogLineMax + 1];

    // The count leaves out the terminator slot, which stays free for the terminator written at the
    // end.
    int Room() const { return kKoLogLineMax - pos; }
    void Put(char c)
    {
        // Characters past the limit are dropped without notice, so a long decoration can crowd out
        // the message.
        if (pos < kKoLogLineMax)
            text[pos++] = c;
    }
    void Append(const char* s)
    {
        while (*s != '\0' && pos < kKoLogLineMax)
            text[pos++] = *s++;
    }
};

// The upper and lower halves of the thread handle folded into one word.
uint32_t ThreadId()
{
    const pthread_t self = pthread_self();
    uint64_t handle = 0;
    // Only as many bytes as both types hold are copied, because pthread_t differs in size and kind
    // between platforms.
    memcpy(&handle, &self, sizeof(self) < sizeof(handle) ? sizeof(self) : sizeof(handle));
    return static_cast<uint32_t>(handle >> 32) | static_cast<uint32_t>(handle);
}

// Only the format is tested, not the formatted text.
bool EndsWithBreak(const char* format)
{
    const size_t len = strlen(format);
    return len > 0 && format[len - 1] == '\n';
}

// Compacts in place: "a\r\nb" becomes "a\nb".
void RemoveCarriageReturns(char* s)
{
    char* out = s;
    for (; *s != '\0'; ++s)
        if (*s != '\r')
            *out++ = *s;
    *out = '\0';
}
} // namespace

void KoLog(const char* file, int level, const char* format, va_list args)
{
    // The sink is read once, so the null test and the call use the same value.
    const KoLogFn fn = gKoLogFn;
    if (fn == nullptr)
        return;
    if (format == nullptr)
        format = "";
    const unsigned int flags = gKoLogFlags;
    const uint32_t threadId = ThreadId();
    LogLine line;

    if (flags & kKoLogLeadingBreak)
        line.Put('\n');
    if (flags & kKoLogLeadingBlank)
        line.Put(' ');
    // Local time is read once, so the date and the time parts agree.
    if (flags & (kKoLogDate | kKoLogTime))
    {
        ParsedTime now;
        KoGetParsedLocalTime(&now);
        char text[kKoTimeTextSize];
        if (flags & kKoLogDate)
            line.Append(KoAsciiDate(&now, text, sizeof(text)));
        if (flags & kKoLogTime)
            line.Append(KoAsciiTime(&now, text, sizeof(text)));
    }
    if (flags & kKoLogThreadId)
    {
        char text[16];
        // Eight hex digits, a space and the terminator fit in 16 bytes.
        snprintf(text, sizeof(text), "%08x ", threadId);
        line.Append(text);
    }
    if (flags & kKoLogThreadMark)
        line.Put(threadId != gKoLogLastThreadID ? '!' : ' ');
    if (flags & kKoLogSource)
    {
        line.Append(file != nullptr ? file : "");
        line.Put(' ');
    }
    gKoLogLastThreadID = threadId;

    const int room = line.Room();
    // vsnprintf is given only the room left after the decorations. It returns the length the whole
    // message would need.
    const int n = vsnprintf(line.text + line.pos, static_cast<size_t>(room), format, args);
    if (n < 0 || n >= room)
    {
        // The overflow case: pos was not advanced, so the marker overwrites the truncated message
        // and the decorations stay.
        line.Append(kTooLarge);
    }
    else
    {
        line.pos += n;
        if ((flags & kKoLogFinalBreak) && !EndsWithBreak(format))
            line.Put('\n');
    }
    // Put and Append never terminate the text. The extra element of text leaves room for this
    // terminator even when pos equals kKoLogLineMax.
    line.text[line.pos] = '\0';
    if (flags & kKoLogNoCR)
        RemoveCarriageReturns(line.text);

    fn(gKoLogFnArg, level, line.text);

    FILE* const fp = gKoLogFp;
    // Flushing needs every condition at once: the level is within both limits, the file sink is
    // installed, and a file is open.
    if (level <= gKoLogFlushLevel && level <= kKoLogMaxFlushLevel && fn == KoLogToFileFn &&
        fp != nullptr)
    {
        fflush(fp);
        // fflush only hands the bytes to the kernel; fsync waits until they reach the disk.
        fsync(fileno(fp));
    }
}

// Each wrapper opens its own va_list, passes it to KoLog once, and closes it.
#define KO_LOG_AT_LEVEL(name, level)                                                               \
    void name(const char* file, const char* format, ...)                                           \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        KoLog(file, level, format, args);                                                          \
        va_end(args);                                                                              \
    }

KO_LOG_AT_LEVEL(KoLog0, 0)
KO_LOG_AT_LEVEL(KoLog1, 1)
KO_LOG_AT_LEVEL(KoLog2, 2)
KO_LOG_AT_LEVEL(KoLog3, 3)
KO_LOG_AT_LEVEL(KoLog4, 4)
KO_LOG_AT_LEVEL(KoLog5, 5)

int KoLogGetLevel()
{
    return gKoLogLevel;
}

int KoLogToFileFn(void* arg, int level, const char* line)
{
    // A null FILE gives EOF, the same value a failed fputs returns.
    if (arg == nullptr)
        return EOF;
    return fputs(line, static_cast<FILE*>(arg));
}
