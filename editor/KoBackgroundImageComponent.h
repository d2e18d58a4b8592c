#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KoEditor;

// The editor's background panel. A press on it leaves keyboard focus mode
// (the value text being typed into commits); it never takes the focus itself.
class KoBackgroundImageComponent : public juce::ImageComponent
{
public:
    explicit KoBackgroundImageComponent(KoEditor* editor);

    // Reads the panel image and shows it. A file that cannot be read is
    // logged, and the panel says in words what is missing and where it is
    // looked for instead of leaving the window blank.
    void loadImage(const juce::File& file);
    // Keeps its own copy of the image and shows it.
    void setPanelImage(const juce::Image& image);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    KoEditor* editor;
    juce::Image panelImage;
    // What the panel says while it has no image; empty when it has one.
    juce::String missingText;
};
