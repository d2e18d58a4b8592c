/*
 * Shows an About box with a logo, a version line, a build date and an OK button. KoRunAboutDialog
 * builds the content, loads the logo from the bytes it is given, fills both labels and hands the
 * content to a modal AboutDialog, which owns it. The OK button and the Return key end the dialog
 * with 1; the close button or a click on the empty background ends it with 0.
 */
#include "AboutDialog.h"

#include "KoEditor.h"
#include "KoFolders.h"
#include "KoPluginDef.h"
#include "KoProcessor.h"

// Written at build time from the art program's logo (processor/CMakeLists.txt).
extern const unsigned char kBrimlineAboutLogoPng[];
extern const int kBrimlineAboutLogoPngSize;

// The cast only reinterprets the build-time logo bytes as chars; they are not copied.
const char* const AboutComponent::resource_AboutComponent_kologoTransBkWhiteText_254x114_png =
    reinterpret_cast<const char*>(kBrimlineAboutLogoPng);
const int AboutComponent::resource_AboutComponent_kologoTransBkWhiteText_254x114_pngSize =
    kBrimlineAboutLogoPngSize;

namespace
{
// Each label is a fixed 300x24 box at x 32; y picks its row, and 146 and 168 place the two rows
// below the logo area, which ends at y 136.
void SetUpLabel(juce::Label& l, const char* name, int y)
{
    l.setName(name);
    l.setFont(juce::Font(15.0f, juce::Font::plain).withTypefaceStyle("Regular"));
    l.setJustificationType(juce::Justification::topLeft);
    l.setEditable(false, false, false);
    l.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    l.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    l.setBounds(32, y, 300, 24);
}
} // namespace

AboutComponent::AboutComponent()
{
    SetUpLabel(versionLabel, "product", 146);
    addAndMakeVisible(versionLabel);
    SetUpLabel(buildDateLabel, "new label", 168);
    addAndMakeVisible(buildDateLabel);

    okButton.setName("okButton");
    okButton.setButtonText(juce::translate("OK"));
    okButton.addListener(this);
    addAndMakeVisible(okButton);
    okButton.setBounds(137, 232, 79, 24);

    setSize(348, 272);
}

AboutComponent::~AboutComponent() = default;

// Null data or a size of zero or less gives an invalid image, so paint simply leaves the logo out.
juce::Image AboutComponent::loadLogo(const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, size);
}

void AboutComponent::setTexts(const juce::String& versionLine, const juce::String& buildDate)
{
    versionLabel.setText(versionLine, juce::dontSendNotification);
    buildDateLabel.setText("Build date: " + buildDate, juce::dontSendNotification);
}

void AboutComponent::paint(juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;
    g.fillAll(juce::Colour(kKoDialogBackground));
    g.setColour(juce::Colours::black);
    if (logo.isValid())
        g.drawImageWithin(logo, 44, 4, 254, 132, juce::RectanglePlacement::centred);
}

void AboutComponent::buttonClicked(juce::Button* b)
{
    if (b == &okButton)
        KoExitModalWindow(*this, 1);
}

void AboutComponent::mouseDown(const juce::MouseEvent& e)
{
    // Only clicks on the background itself count; clicks on the button or labels report their own
    // component.
    if (e.eventComponent == this)
        KoExitModalWindow(*this, 0);
}

//==============================================================================
AboutDialog::AboutDialog()
    : juce::DialogWindow("About", juce::Colours::azure, true, true, KoEditor::getInterfaceScale())
{
}

bool AboutDialog::keyPressed(const juce::KeyPress& key)
{
    // Returning false passes every other key on to the window's default handling.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    exitModalState(1);
    return true;
}

void AboutDialog::closeButtonPressed()
{
    exitModalState(0);
}

int KoRunAboutDialog(juce::AudioProcessor::WrapperType w, const void* logoData, int logoSize)
{
    AboutDialog dialog;
    auto* content = new AboutComponent();
    content->logo = AboutComponent::loadLogo(logoData, logoSize);
    content->setTexts(KoProductVersionLine(gKoPluginDef.name, gKoPluginDef.productVersion, w),
                      KoGetPlugBuildDate());
    // With true, the window resizes itself to the content's 348x272.
    dialog.setContentOwned(content, true);
    return KoRunDialogWindow(dialog);
}
