#include "KoDocumentOpener.h"

#include "log/KoLog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char kTag[] = "KoPluginMenuBar";
constexpr int kPollMs = 100;
// The waiter's status when it could not start the opener: the shell's own
// codes for a program it cannot run, and ours for no word at all.
constexpr int kCannotRun = 126;
constexpr int kNotFound = 127;
constexpr int kNotStarted = -1;
// The descriptor on which the waiter writes the opener's exit status.
constexpr int kStatusFd = 3;

// The waiter, a shell: runs the opener ($1) on the document ($2) without the
// status pipe, then writes its exit status (the shell's: 128 + n for signal n)
// into the pipe.
const char kWaiterScript[] = "\"$1\" \"$2\" 3>&-; echo $? >&3";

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

// util-linux's setsid, by its own path: PATH is the user's and may lack it.
const char* FindSetsid()
{
    for (const char* p : {"/usr/bin/setsid", "/bin/setsid"})
        if (access(p, X_OK) == 0)
            return p;
    return nullptr;
}

juce::String Why(const juce::String& program, int status)
{
    if (status == kNotStarted || status == kCannotRun || status == kNotFound)
        return "the document opener " + program + " could not be started";
    if (status > 128)
        return "the document opener " + program + " was stopped by signal " +
               juce::String(status - 128);
    return "the document opener " + program + " reported a failure (exit status " +
           juce::String(status) + ")";
}

// Starts `setsid -f /bin/sh -c <waiter> ...` with /dev/null on standard input,
// output and error, the pipe's end on kStatusFd, and no other descriptor of
// the host; the signals the host blocks or ignores are back to normal.
// posix_spawn never runs the host's code in the child, so no copy of the host
// ever holds its descriptors. setsid forks the waiter into a session of its
// own and exits at once: it is the only child of the host, reaped here.
bool SpawnWaiter(const char* setsid, const std::string& opener, const std::string& document,
                 int statusWriteFd)
{
    std::string setsidArg = setsid, fork = "-f", sh = "/bin/sh", c = "-c", script = kWaiterScript,
                name = "brimline-opener", op = opener, doc = document;
    char* const argv[] = {setsidArg.data(), fork.data(), sh.data(),  c.data(), script.data(),
                          name.data(),      op.data(),   doc.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The pipe's end first: the host may have standard descriptors closed, so
    // that end may be 0, 1 or 2 until moved.
    posix_spawn_file_actions_adddup2(&actions, statusWriteFd, kStatusFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, kStatusFd + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const int err = posix_spawn(&child, setsid, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        return false;
    int st = 0;
    pid_t r;
    while ((r = waitpid(child, &st, 0)) < 0 && errno == EINTR)
    {
    }
    // ECHILD: a host that ignores SIGCHLD has it reaped already; the pipe
    // tells whether the waiter runs.
    return r < 0 ? errno == ECHILD : WIFEXITED(st) && WEXITSTATUS(st) == 0;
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
    const char* setsid = FindSetsid();
    int fds[2];
    if (setsid == nullptr || pipe2(fds, O_CLOEXEC) != 0)
    {
        if (gKoLogLevel >= 2)
            KoLog2(kTag, "%s", setsid == nullptr ? "no setsid in /usr/bin or /bin" : "no pipe");
        f(Why(program, kNotStarted));
        return;
    }
    const bool started = SpawnWaiter(setsid, exe.getFullPathName().toStdString(),
                                     file.getFullPathName().toStdString(), fds[1]);
    close(fds[1]);
    if (!started)
    {
        close(fds[0]);
        if (gKoLogLevel >= 2)
            KoLog2(kTag, "cannot start %s for %s", setsid, exe.getFullPathName().toRawUTF8());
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
    char text[16] = {};
    const ssize_t n = read(statusFd, text, sizeof text - 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
    {
        if (juce::Time::getMillisecondCounter() - startedMs > (juce::uint32)kSettleMs)
            stopListening();
        return;
    }
    Failed f = std::move(failed);
    stopListening();
    // No status at all: the waiter ended before it could start the opener.
    const int status = n > 0 ? juce::String(text).trim().getIntValue() : kNotStarted;
    if (status == 0)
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
