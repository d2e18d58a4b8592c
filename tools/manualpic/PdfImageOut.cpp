/*
 * Builds a one-page PDF in memory from five objects: catalog, page tree, page, image and page
 * contents. PdfWriter numbers each object by the order of its calls and records its offset for the
 * cross-reference table. The fixed references such as 4 0 R in PdfImageOutWrite therefore hold
 * only while the calls keep this order. Nothing in the output depends on the time of the run.
 */
#include "PdfImageOut.h"

#include <cstdio>
#include <vector>

namespace
{
// The objects in file order; the cross-reference table needs each one's
// offset. gropdf reads a PDF line by line and finds a stream's length in the
// dictionary just above it, so each dictionary sits on the line before its
// "stream".
class PdfWriter
{
public:
    explicit PdfWriter(juce::MemoryOutputStream& o) : out(o) { out << "%PDF-1.4\n"; }

    void Object(const juce::String& dictionary)
    {
        Begin();
        out << dictionary << "\nendobj\n";
    }

    void Stream(const juce::String& dictionary, const juce::MemoryBlock& data)
    {
        Begin();
        // LENGTH in the dictionary becomes the byte count of data, not counting the line breaks
        // around it.
        out << dictionary.replace("LENGTH", juce::String((int)data.getSize())) << "\nstream\n";
        out.write(data.getData(), data.getSize());
        out << "\nendstream\nendobj\n";
    }

    void Finish()
    {
        const auto xref = out.getPosition();
        // Entry 0 is the free head of the table, so /Size is one more than the number of objects:
        // five objects give /Size 6. Each entry is exactly 20 bytes, its offset padded to ten
        // digits.
        out << "xref\n0 " << juce::String((int)offsets.size() + 1) << "\n0000000000 65535 f \n";
        for (auto at : offsets)
            out << juce::String(at).paddedLeft('0', 10) << " 00000 n \n";
        out << "trailer\n<< /Size " << juce::String((int)offsets.size() + 1)
            << " /Root 1 0 R >>\nstartxref\n"
            << juce::String(xref) << "\n%%EOF\n";
    }

private:
    void Begin()
    {
        offsets.push_back(out.getPosition());
        // Objects are numbered from 1 in the order they begin, which is the order the references
        // above assume.
        out << juce::String((int)offsets.size()) << " 0 obj\n";
    }

    juce::MemoryOutputStream& out;
    std::vector<juce::int64> offsets;
};

juce::MemoryBlock Deflate(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    juce::MemoryOutputStream zipped;
    {
        // windowBits 0: the zlib wrapper that /FlateDecode expects.
        juce::GZIPCompressorOutputStream z(zipped, 9, 0);
        // Pixels go row by row from the top, three bytes each with alpha dropped. A 100 by 50
        // image gives 15000 bytes before compression, as /Width, /Height and /BitsPerComponent 8
        // declare.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour c = pixels.getPixelColour(x, y);
                const juce::uint8 rgb[3] = {c.getRed(), c.getGreen(), c.getBlue()};
                z.write(rgb, 3);
            }
    }
    // The compressor's scope ends above, so its last bytes are flushed before the block is taken.
    return zipped.getMemoryBlock();
}
} // namespace

bool PdfImageOutWrite(const juce::Image& image, const juce::File& file)
{
    const juce::String w(image.getWidth()), h(image.getHeight());
    juce::MemoryOutputStream out;
    PdfWriter pdf(out);
    pdf.Object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
               "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
    pdf.Stream("<< /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                   " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"
                   " /Length LENGTH >>",
               Deflate(image));
    // Scales the image's unit square to the whole page, w by h points, so one point stands for one
    // pixel.
    const juce::String draw = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
    pdf.Stream("<< /Length LENGTH >>", juce::MemoryBlock(draw.toRawUTF8(), draw.length()));
    pdf.Finish();
    if (file.replaceWithData(out.getData(), out.getDataSize()))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}
