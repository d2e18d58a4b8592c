// A stand-in for the desktop's document opener: records what it was started
// with (the document, its open descriptors, its parent's program) in the file
// named by $STAND_IN_RECORD, stays running while the file named by
// $STAND_IN_HOLD exists (at most 20 s), then exits with $STAND_IN_EXIT.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

std::string OpenDescriptors()
{
    std::string list;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return "?";
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir))
    {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == own)
            continue;
        list += (list.empty() ? "" : " ") + std::string(e->d_name);
    }
    closedir(dir);
    return list;
}

std::string ParentProgram()
{
    char buf[4096];
    const std::string link = "/proc/" + std::to_string(getppid()) + "/exe";
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, (size_t)n) : "?";
}
} // namespace

int main(int argc, char** argv)
{
    // Taken first: anything opened later would be ours, not inherited.
    const std::string fds = OpenDescriptors();
    const std::string record = Env("STAND_IN_RECORD");
    if (!record.empty())
    {
        const std::string tmp = record + ".part";
        if (FILE* f = std::fopen(tmp.c_str(), "w"))
        {
            std::fprintf(f, "document %s\nfds %s\nparent %s\n", argc > 1 ? argv[1] : "",
                         fds.c_str(), ParentProgram().c_str());
            std::fclose(f);
            std::rename(tmp.c_str(), record.c_str());
        }
    }
    const std::string hold = Env("STAND_IN_HOLD");
    for (int i = 0; i < 2000 && !hold.empty() && access(hold.c_str(), F_OK) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::atoi(Env("STAND_IN_EXIT").c_str());
}
