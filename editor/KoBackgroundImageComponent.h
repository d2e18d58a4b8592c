#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KoEditor;

// The editor's background panel. A press on it leaves keyboard focus mode
// (the value text being typed into commits); it never takes the focus itself.
class KoBackgroundImageComponent : public juce::ImageComponent
{
public:
    explicit KoBackgroundImageComponent(KoEditor* editor);

    // Reads the panel image and shows it; a file that cannot be read is logged
    // and leaves the panel blank.
    void loadImage(const juce::File& file);
    // Keeps its own copy of the image and shows it.
    void setPanelImage(const juce::Image& image);

    void mouseDown(const juce::MouseEvent& e) override;

    KoEditor* editor;
    juce::Image panelImage;
};
