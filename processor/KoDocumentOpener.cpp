#include "KoDocumentOpener.h"

#include "log/KoLog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char kTag[] = "KoPluginMenuBar";
constexpr int kPollMs = 100;
// What the waiter writes when it could not start the opener at all.
constexpr int kNotStarted = -1;

// The first executable file of that name in PATH's folders; a name with a
// slash is taken as it is. Relative entries (the current folder among them)
// are passed over: a host's working folder is no place to run programs from.
juce::File FindProgram(const juce::String& program)
{
    auto executable = [](const juce::File& f)
    { return f.existsAsFile() && access(f.getFullPathName().toRawUTF8(), X_OK) == 0; };
    if (program.containsChar('/'))
        return executable(juce::File(program)) ? juce::File(program) : juce::File();
    const char* path = std::getenv("PATH");
    for (const auto& dir : juce::StringArray::fromTokens(path != nullptr ? path : "", ":", ""))
        if (dir.startsWithChar('/') && executable(juce::File(dir).getChildFile(program)))
            return juce::File(dir).getChildFile(program);
    return {};
}

// The waiter, in a process forked from a possibly multi-threaded host: only
// async-signal-safe calls from here on.
[[noreturn]] void RunWaiter(const char* path, char* const* argv, int statusFd)
{
    // A host that ignores SIGCHLD would have the opener reaped unseen.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &dfl, nullptr);
    int status = kNotStarted;
    const pid_t opener = fork();
    if (opener == 0)
    {
        // The host's threads may block signals that the opener needs.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(path, argv, environ);
        _exit(127);
    }
    if (opener > 0)
        while (waitpid(opener, &status, 0) < 0 && errno == EINTR)
        {
        }
    // Nobody may be listening any more: a closed pipe ends the waiter here.
    if (write(statusFd, &status, sizeof status) < 0)
        _exit(1);
    _exit(0);
}

juce::String Why(const juce::String& program, int status)
{
    if (status == kNotStarted || (WIFEXITED(status) && WEXITSTATUS(status) == 127))
        return "the document opener " + program + " could not be started";
    if (WIFEXITED(status))
        return "the document opener " + program + " reported a failure (exit status " +
               juce::String(WEXITSTATUS(status)) + ")";
    return "the document opener " + program + " was stopped by signal " +
           juce::String(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
} // namespace

KoDocumentOpener::KoDocumentOpener(juce::String p) : program(std::move(p)) {}

KoDocumentOpener::~KoDocumentOpener()
{
    stopListening();
}

void KoDocumentOpener::open(const juce::File& file, Failed f)
{
    stopListening();
    const juce::File exe = FindProgram(program);
    if (exe == juce::File())
    {
        if (gKoLogLevel >= 2)
            KoLog2(kTag, "no %s on the PATH", program.toRawUTF8());
        f("no program to open documents was found (" + program +
          " is not on the PATH; Debian's package xdg-utils has it)");
        return;
    }
    // Everything the children need is made before they exist: they may not
    // allocate.
    std::string path = exe.getFullPathName().toStdString();
    std::string name = program.toStdString();
    std::string arg = file.getFullPathName().toStdString();
    char* const argv[] = {name.data(), arg.data(), nullptr};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        f(Why(program, kNotStarted));
        return;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        // The child only starts the waiter and leaves, so that the waiter is
        // adopted by the system and reaped there.
        const pid_t waiter = fork();
        if (waiter == 0)
        {
            setsid();
            close(fds[0]);
            RunWaiter(path.c_str(), argv, fds[1]);
        }
        _exit(waiter > 0 ? 0 : 1);
    }
    close(fds[1]);
    bool started = child > 0;
    if (started)
    {
        int st = 0;
        pid_t r;
        while ((r = waitpid(child, &st, 0)) < 0 && errno == EINTR)
        {
        }
        // ECHILD: a host that ignores SIGCHLD has it reaped already; the pipe
        // tells whether the waiter runs.
        started = r < 0 ? errno == ECHILD : WIFEXITED(st) && WEXITSTATUS(st) == 0;
    }
    if (!started)
    {
        close(fds[0]);
        if (gKoLogLevel >= 2)
            KoLog2(kTag, "cannot start %s", path.c_str());
        f(Why(program, kNotStarted));
        return;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    statusFd = fds[0];
    startedMs = juce::Time::getMillisecondCounter();
    failed = std::move(f);
    startTimer(kPollMs);
}

bool KoDocumentOpener::isWaiting() const noexcept
{
    return statusFd >= 0;
}

void KoDocumentOpener::timerCallback()
{
    int status = 0;
    const ssize_t n = read(statusFd, &status, sizeof status);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
    {
        if (juce::Time::getMillisecondCounter() - startedMs > (juce::uint32)kSettleMs)
            stopListening();
        return;
    }
    Failed f = std::move(failed);
    stopListening();
    // No status at all: the waiter ended before it could start the opener.
    if (n != (ssize_t)sizeof status)
        status = kNotStarted;
    if (status != kNotStarted && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return;
    const juce::String why = Why(program, status);
    if (gKoLogLevel >= 2)
        KoLog2(kTag, "%s", why.toRawUTF8());
    if (f)
        f(why);
}

void KoDocumentOpener::stopListening()
{
    stopTimer();
    if (statusFd >= 0)
        close(statusFd);
    statusFd = -1;
    failed = nullptr;
}
