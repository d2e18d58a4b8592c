#include "KoFolders.h"
#include "Ri6ProcessorConfig.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const juce::String& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

const juce::File Home()
{
    return juce::File(juce::String(TestHomeDir()));
}
} // namespace

TEST(KoFolders, UserFolderFollowsXdgConfigHome)
{
    EXPECT_EQ(KoGetUserAppDataDir("Kovaro"), Home().getChildFile(".config/Kovaro"));
    const juce::File other = Home().getChildFile("elsewhere");
    {
        ScopedEnv env("XDG_CONFIG_HOME", other.getFullPathName());
        EXPECT_EQ(KoGetUserAppDataDir("Kovaro"), other.getChildFile("Kovaro"));
    }
    // A relative value is no XDG folder: JUCE's configuration folder serves.
    ScopedEnv env("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(KoGetUserAppDataDir("Kovaro"), Home().getChildFile(".config/Kovaro"));
}

TEST(KoFolders, SharedFolderIsTheFirstXdgDataFolderHoldingIt)
{
    const juce::File system = Home().getChildFile("system-share");
    system.getChildFile("Kovaro").createDirectory();
    ScopedEnv dirs("XDG_DATA_DIRS", "/nonexistent:" + system.getFullPathName());
    const juce::File user = Home().getChildFile(".local/share/Kovaro");

    EXPECT_EQ(KoGetCommonAppDataDir("Kovaro"), system.getChildFile("Kovaro"));
    EXPECT_EQ(KoGetCommonAppDataDir("Nobody"), Home().getChildFile(".local/share/Nobody"));
    user.createDirectory();
    EXPECT_EQ(KoGetCommonAppDataDir("Kovaro"), user);

    EXPECT_EQ(KoGetPlugGuiPath("knob.png"), user.getChildFile("Brimline 6/gui/knob.png"));
    EXPECT_EQ(Ri6ProcessorConfig().GetUserManual(),
              user.getChildFile("Brimline 6/Tidewell 6 Manual.pdf"));
    user.deleteRecursively();
    system.deleteRecursively();
}

TEST(KoFolders, BuildDateReadsMonthDayYearAndTime)
{
    const juce::String date = KoGetPlugBuildDate();
    // "May 26 2023 15:20:18": the day may be padded with a blank.
    ASSERT_EQ(date.length(), 20);
    EXPECT_TRUE(juce::StringArray({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                   "Oct", "Nov", "Dec"})
                    .contains(date.substring(0, 3)));
    EXPECT_EQ(date[14], ':');
    EXPECT_EQ(date[17], ':');
}
