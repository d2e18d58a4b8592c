/*
 * Decodes a file with libpng's simplified API into 8-bit RGBA. It records whether the file had
 * alpha before asking the decoder for RGBA output.
 */
#include "PngFile.h"

#include <cstring>
#include <png.h>

std::uint32_t PngFile::Pixel(int x, int y) const
{
    std::uint32_t p;
    // memcpy reads the four bytes without alignment demands; the value's byte order follows the
    // host, which is enough for equality tests.
    std::memcpy(&p, &rgba[(size_t)(y * width + x) * 4], 4);
    return p;
}

bool PngFileRead(const std::string& path, PngFile& png)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    png.width = (int)image.width;
    png.height = (int)image.height;
    // Taken before the format field is overwritten on the next line.
    png.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}
