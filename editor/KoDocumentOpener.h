#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Hands a document to the desktop's document opener (xdg-open, looked up on
// PATH) and tells the user's side when that fails. Message thread only.
//
// A plain xdg-open runs as long as the viewer it starts, so whatever runs
// that long must hold nothing of the host's: not its audio device, its X
// connection or its files. The opener is started by posix_spawn, never by a
// copy of the host, with /dev/null on standard input, output and error and no
// other descriptor of the host; util-linux's setsid puts a small shell waiter
// into a session of its own and leaves at once, and is reaped before open()
// returns. The waiter runs the opener and writes its exit status into a pipe
// that a timer here reads; the opener does not get that pipe. Nothing keeps
// running in the plug-in's code should the host unload it. The orphaned
// waiter goes to the nearest process above the host that adopts orphans:
// init or the user's service manager as a rule, and then no zombie stays in
// the host however long the opener runs. A host that made itself a child
// subreaper (PR_SET_CHILD_SUBREAPER) adopts the waiter itself, and keeps a
// zombie of it once the opener ends unless the host reaps its children.
class KoDocumentOpener : private juce::Timer
{
public:
    // Why the document could not be opened, in words for the user.
    using Failed = std::function<void(const juce::String& why)>;

    // An opener still running after this long has handed the document to a
    // viewer: a failure to open shows well before, and whatever the viewer
    // returns when the user closes it is no failure to report.
    static constexpr int kSettleMs = 10000;

    explicit KoDocumentOpener(juce::String program = "xdg-open");
    // Stops listening; an opener still running goes on, reaped by the system.
    ~KoDocumentOpener() override;

    // Starts the opener on file. failed runs at once when no opener could be
    // started, or later, from the timer, when it exits with a failure within
    // kSettleMs. A new open stops listening to the previous one.
    void open(const juce::File& file, Failed failed);
    // True while an opener started here may still report.
    bool isWaiting() const noexcept;

private:
    void timerCallback() override;
    void stopListening();

    juce::String program;
    int statusFd = -1;
    juce::uint32 startedMs = 0;
    Failed failed;
};
