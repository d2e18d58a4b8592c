#include "KoFolders.h"

#include "KoPluginDef.h"

#include <cstdlib>

namespace
{
// An XDG folder variable holds an absolute path; anything else is to be
// ignored (XDG Base Directory rules).
juce::String XdgVar(const char* name)
{
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/')
        return {};
    return juce::String(juce::CharPointer_UTF8(v));
}

juce::File UserDataHome()
{
    const auto home = XdgVar("XDG_DATA_HOME");
    return home.isNotEmpty() ? juce::File(home) : juce::File("~/.local/share");
}
} // namespace

juce::Array<juce::File> KoGetCommonDataDirs()
{
    juce::Array<juce::File> search{UserDataHome()};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const juce::String list = dirs != nullptr && dirs[0] != 0
                                  ? juce::String(juce::CharPointer_UTF8(dirs))
                                  : juce::String("/usr/local/share:/usr/share");
    for (const auto& d : juce::StringArray::fromTokens(list, ":", ""))
        if (d.startsWithChar('/'))
            search.addIfNotAlreadyThere(juce::File(d));
    return search;
}

juce::File KoGetCommonAppDataDir(const char* sub)
{
    for (const auto& base : KoGetCommonDataDirs())
        if (base.getChildFile(sub).isDirectory())
            return base.getChildFile(sub);
    return UserDataHome().getChildFile(sub);
}

juce::File KoFindCommonFile(const char* sub, const juce::String& relativePath)
{
    // File by file, not folder by folder: a folder of the maker's that is
    // empty or holds another product's files must not hide an installation
    // further down the search.
    for (const auto& base : KoGetCommonDataDirs())
    {
        const juce::File f = base.getChildFile(sub).getChildFile(relativePath);
        if (f.existsAsFile())
            return f;
    }
    return KoGetCommonAppDataDir(sub).getChildFile(relativePath);
}

juce::File KoGetUserAppDataDir(const char* sub)
{
    // JUCE reads its configuration folder from user-dirs.dirs only; the
    // environment variable comes first for every XDG program.
    const auto config = XdgVar("XDG_CONFIG_HOME");
    const juce::File base =
        config.isNotEmpty()
            ? juce::File(config)
            : juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    return base.getChildFile(sub);
}

juce::File KoGetPlugGuiPath(juce::String fileName)
{
    return KoFindCommonFile("Kovaro", juce::String(gKoPluginDef.name) + "/gui/" + fileName);
}

juce::String KoGetPlugBuildDate()
{
    return juce::String(__DATE__) + " " + __TIME__;
}
