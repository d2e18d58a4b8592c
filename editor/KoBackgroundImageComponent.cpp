#include "KoBackgroundImageComponent.h"

#include "KoEditor.h"
#include "log/KoLog.h"

KoBackgroundImageComponent::KoBackgroundImageComponent(KoEditor* e) : editor(e)
{
    setMouseClickGrabsKeyboardFocus(false);
    setWantsKeyboardFocus(false);
}

void KoBackgroundImageComponent::loadImage(const juce::File& file)
{
    const juce::Image image = juce::ImageFileFormat::loadFrom(file);
    if (!image.isValid() && gKoLogLevel >= 1)
        KoLog1("KoComponents", "image load failed: %s", file.getFullPathName().toRawUTF8());
    setPanelImage(image);
}

void KoBackgroundImageComponent::setPanelImage(const juce::Image& image)
{
    panelImage = image;
    setImage(panelImage);
}

void KoBackgroundImageComponent::mouseDown(const juce::MouseEvent&)
{
    if (editor != nullptr)
        editor->backgroundClicked();
}
