#pragma once

#include "KoDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The content of the "About" window: the maker's logo, the version line and
// the build date above an OK button. A press on its background closes it.
class AboutComponent : public juce::Component, public juce::Button::Listener
{
public:
    AboutComponent();
    ~AboutComponent() override;

    // The logo PNG stored inside the plug-in, drawn by the project's art
    // program: 254 x 114 with a transparent ground.
    static const char* const resource_AboutComponent_kologoTransBkWhiteText_254x114_png;
    static const int resource_AboutComponent_kologoTransBkWhiteText_254x114_pngSize;
    // A logo decoded through JUCE's image cache (so that a second opening
    // reuses it); an invalid image when the data is no image.
    static juce::Image loadLogo(const void* data, int size);

    void setTexts(const juce::String& versionLine, const juce::String& buildDate);

    // The logo, scaled to fit (44, 4, 254, 132) and centred there.
    void paint(juce::Graphics& g) override;
    void resized() override {}
    // OK ends the window's modal state with 1.
    void buttonClicked(juce::Button* b) override;
    // A press on the background (not on a child) ends it with 0.
    void mouseDown(const juce::MouseEvent& e) override;

    juce::Label versionLabel, buildDateLabel;
    juce::TextButton okButton;
    juce::Image logo;
};

// The "About" window: Return acts as OK; the close button and Escape close it.
class AboutDialog : public juce::DialogWindow
{
public:
    AboutDialog();
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;
};

// The tools menu's "About" command for a processor running as format w:
// builds the window, runs it modally and deletes it. Returns the loop's
// result (1 OK or Return, 0 otherwise), which the menu need not use. A logo
// that cannot be decoded leaves the window without one. Message thread.
int KoRunAboutDialog(
    juce::AudioProcessor::WrapperType w,
    const void* logoData =
        AboutComponent::resource_AboutComponent_kologoTransBkWhiteText_254x114_png,
    int logoSize = AboutComponent::resource_AboutComponent_kologoTransBkWhiteText_254x114_pngSize);
