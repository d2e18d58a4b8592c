#pragma once

// Acting on modal windows from inside their modal loops: a script of steps
// that the message thread runs while the code under test waits in the loop,
// and the keys and clicks a user would give those windows.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ui
{
// Steps run one after the other on the message thread while the code under
// test sits in a modal loop; each step waits until it can act.
class ModalScript : private juce::Timer
{
public:
    using Step = std::function<bool()>; // true once it has acted

    explicit ModalScript(std::vector<Step> s) : steps(std::move(s)) { startTimer(20); }
    ~ModalScript() override { stopTimer(); }
    bool finished() const { return next == steps.size(); }

private:
    void timerCallback() override
    {
        if (finished())
            return stopTimer();
        if (steps[next]())
        {
            ++next;
            waited = 0;
        }
        else if (++waited > 500)
        {
            ADD_FAILURE() << "step " << next << " never found its window";
            stopTimer();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }
    }

    std::vector<Step> steps;
    size_t next = 0;
    int waited = 0;
};

// A nested dialog that has ended its loop stays on the desktop until the code
// that ran it has read it and deleted it.
inline bool OtherWindowsUp(juce::Component* w)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent(i);
        if (c != w && dynamic_cast<juce::ResizableWindow*>(c) != nullptr &&
            !c->isCurrentlyModal(false))
            return true;
    }
    return false;
}

// A step on the top modal window once it is a W, showing, with the keyboard
// focus inside it. Without a window manager nothing gives a new window the
// X input focus: the step asks for it, as a window manager would give it.
template <class W>
ModalScript::Step On(std::function<void(W&)> act)
{
    return [act]
    {
        auto* w = dynamic_cast<W*>(juce::Component::getCurrentlyModalComponent());
        if (w == nullptr || !w->isShowing() || OtherWindowsUp(w))
            return false;
        auto* focus = juce::Component::getCurrentlyFocusedComponent();
        if (focus == nullptr || !(focus == w || w->isParentOf(focus)))
        {
            w->toFront(true);
            return false;
        }
        act(*w);
        return true;
    };
}

inline void Key(juce::Component& w, const juce::KeyPress& k)
{
    w.getPeer()->handleKeyPress(k);
}

inline void Type(juce::Component& w, const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        Key(w, juce::KeyPress((int)c, juce::ModifierKeys(), c));
    }
}

inline const juce::KeyPress kReturn(juce::KeyPress::returnKey);
inline const juce::KeyPress kEscape(juce::KeyPress::escapeKey);

inline void Close(juce::DocumentWindow& w)
{
    w.getCloseButton()->triggerClick();
}
} // namespace ui
