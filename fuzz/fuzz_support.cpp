#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The work folder, removed when the run ends normally (a crash keeps it
// beside its artifact).
struct WorkFolder {
    std::string path;
    WorkFolder()
    {
        const char* root = std::getenv("MFH_FUZZ_WORK");
        std::string parent = root && *root ? root : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::error_code ignored;
        std::filesystem::create_directories(parent, ignored);
        std::string templ = parent + "/mfh_fuzz_XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) check_failed("cannot create the work folder");
        path = buf.data();
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& work_dir()
{
    static const WorkFolder folder;
    return folder.path;
}

void quiet_stdout()
{
    if (!std::freopen("/dev/null", "w", stdout)) check_failed("cannot silence standard output");
}

int lowest_free_fd()
{
    const int fd = dup(0);
    if (fd >= 0) close(fd);
    return fd;
}

void write_bytes(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;  // a name the system refuses: the reader then reports the file as missing
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void check_failed(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool terminated(const char* word, size_t size) { return std::memchr(word, '\0', size) != nullptr; }

