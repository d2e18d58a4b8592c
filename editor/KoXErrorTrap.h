#pragma once

// X errors of the plug-in's own X connections, kept from the host.
//
// Xlib has one error handler per process, and it is the host's: Xlib's
// default and GTK 2's (Ardour's) end the process on any error of any
// connection, and JUCE installs none inside a plug-in. Yet the plug-in's
// connections ask about windows of other programs (the host's window, a
// window manager's frame) that may go away between two requests, above all
// while the editor closes. So, from the first connection taken, a handler of
// ours takes the errors of the taken connections (a level-2 log line each)
// and hands every other error, untouched, to the handler it replaced.
//
// Both formats' plug-ins may be loaded in one host process, each with its own
// copy of this module and its own handler chained to the one before. A copy
// whose handler another's has been chained to cannot take it out of the
// chain again: it stays there, passing errors on, for as long as the process
// lives. The plug-in formats are therefore linked never to be unloaded
// (-z nodelete). When the last taken connection is released and our handler
// is still the current one, the handler it replaced is put back.
//
// Message thread (the host's X thread) only; the handler itself runs on
// whichever thread meets an error.

// From now on the errors of display (an Xlib Display*) are the plug-in's;
// the first connection taken installs the handler.
void KoXErrorTrapTake(void* display);

// The errors of display are no longer the plug-in's. Call after its last
// request has been answered (XSync) and before it is closed.
void KoXErrorTrapRelease(void* display);

// How many errors the handler has taken since the module was loaded.
int KoXErrorTrapCount();

// Takes the X connection of the plug-in's copy of JUCE, from now until JUCE
// closes it when it shuts down (with the plug-in's last instance): its
// windows meet the host's while an editor is open, and the errors of what
// they asked still arrive while the editor closes, after the editor itself
// has gone. For the editor of a plug-in format; the Standalone keeps
// JUCE's own handlers.
void KoXErrorTrapTakeJuceDisplay();
