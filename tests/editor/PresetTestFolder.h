/*
 * Gives each test its own folder under the test home's presets folder, named suite.test and
 * emptied at construction so files from an earlier run never show. Path joins a name onto that
 * folder. Read and Write move whole files as raw bytes, and Names lists the folder's entries in
 * sorted order. A folder must be built while a test is running, because its name comes from the
 * current test.
 */
#pragma once

#include "TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder inside the test home for each test, with small file helpers.
class PresetTestFolder
{
public:
    PresetTestFolder()
    {
        // current_test_info is null outside a running test, so construct only inside a test or its
        // fixture.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(TestHomeDir()) / "presets" /
              (std::string(info->test_suite_name()) + "." + info->name());
        // Removing before creating makes each run start from an empty folder.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    static std::string Read(const std::string& path)
    {
        // Binary mode keeps line endings as they are; a file that can't be opened reads as an
        // empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Every file in the folder, by name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir;
};
