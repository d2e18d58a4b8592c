#pragma once

#include <cctype>
#include <string>

// True when text has the shape given: '#' stands for a decimal digit, '%' for
// a lower-case hex digit, any other character for itself. Lines with a date,
// a time or a thread id in them are checked this way.
inline bool TextHasShape(const std::string& text, const std::string& shape)
{
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool ok = shape[i] == '#'   ? std::isdigit(c) != 0
                        : shape[i] == '%' ? (std::isdigit(c) != 0 || (c >= 'a' && c <= 'f'))
                                          : c == static_cast<unsigned char>(shape[i]);
        if (!ok)
            return false;
    }
    return true;
}
