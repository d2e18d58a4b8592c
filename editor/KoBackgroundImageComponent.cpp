/*
 * Shows the editor's background panel image or, when the file cannot be read, a dark panel with
 * words saying what is missing and where it is looked for. loadImage decodes the file and passes
 * the result to setPanelImage, which clears missingText; only a failed decode then sets
 * missingText. So paint draws the image exactly when missingText is empty. A press anywhere on the
 * panel goes to the editor's backgroundClicked.
 */
#include "KoBackgroundImageComponent.h"

#include "KoEditor.h"
#include "KoFolders.h"
#include "KoPluginDef.h"
#include "log/KoLog.h"

KoBackgroundImageComponent::KoBackgroundImageComponent(KoEditor* e) : editor(e)
{
    // The panel never takes the focus, so a click on it leaves focus where it was, and the
    // editor's backgroundClicked decides how focus mode ends.
    setMouseClickGrabsKeyboardFocus(false);
    setWantsKeyboardFocus(false);
}

namespace
{
// Without its images the window would be empty but for the plot: say why,
// and where the product's images belong.
juce::String MissingText(const juce::File& file)
{
    // A file that exists but did not decode is named by its path; a missing one gets the list of
    // shared data folders it is looked for in.
    if (file.existsAsFile())
        return "This window's panel image could not be read:\n" + file.getFullPathName();
    juce::String text = "This window's images were not found.\nThey belong in the folder "
                        "\"Kovaro/" +
                        juce::String(gKoPluginDef.name) + "/gui\" in one of these folders:";
    for (const auto& dir : KoGetCommonDataDirs())
        text << "\n    " << dir.getFullPathName();
    return text << "\nInstall the plug-in's shared files there and open this window again.";
}
} // namespace

void KoBackgroundImageComponent::loadImage(const juce::File& file)
{
    const juce::Image image = juce::ImageFileFormat::loadFrom(file);
    setPanelImage(image);
    // setPanelImage has just cleared missingText, so a valid image leaves the panel showing it;
    // only an invalid one sets the text after.
    if (image.isValid())
        return;
    missingText = MissingText(file);
    if (gKoLogLevel >= 1)
        KoLog1("KoComponents", "image load failed: %s; %s", file.getFullPathName().toRawUTF8(),
               missingText.replace("\n", " ").toRawUTF8());
}

void KoBackgroundImageComponent::setPanelImage(const juce::Image& image)
{
    panelImage = image;
    missingText.clear();
    setImage(panelImage);
}

void KoBackgroundImageComponent::paint(juce::Graphics& g)
{
    if (missingText.isEmpty())
    {
        juce::ImageComponent::paint(g);
        return;
    }
    g.fillAll(juce::Colour(0xff202428));
    g.setColour(juce::Colours::white);
    g.setFont(15.0f);
    // The message wraps inside a 24-pixel margin on at most 12 lines, at a horizontal scale of
    // 1.0, so it is never squeezed.
    g.drawFittedText(missingText, getLocalBounds().reduced(24), juce::Justification::topLeft, 12,
                     1.0f);
}

void KoBackgroundImageComponent::mouseDown(const juce::MouseEvent&)
{
    // Without an editor, presses do nothing.
    if (editor != nullptr)
        editor->backgroundClicked();
}
