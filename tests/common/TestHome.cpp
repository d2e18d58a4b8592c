#include "TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
std::string gHome;
}

void TestHomeInstall()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "brimline-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    gHome = tmpl;
    namespace fs = std::filesystem;
    const fs::path home(gHome);
    const std::pair<const char*, fs::path> vars[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_DATA_HOME", home / ".local/share"},
        {"XDG_CACHE_HOME", home / ".cache"},
        {"XDG_STATE_HOME", home / ".local/state"},
        // The system's data folders too: a system-wide installation on the
        // machine must not fill in for files a test leaves out.
        {"XDG_DATA_DIRS", home / "system-share"},
    };
    for (const auto& [name, path] : vars)
    {
        fs::create_directories(path);
        setenv(name, path.c_str(), 1);
    }
}

const std::string& TestHomeDir()
{
    return gHome;
}

void TestHomeRemove()
{
    std::error_code ec;
    if (!gHome.empty())
        std::filesystem::remove_all(gHome, ec);
}
