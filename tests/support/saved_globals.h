// Puts process-wide variables (run parameters) back as they were when the
// object goes out of scope, so a test may set them freely.
#pragma once

#include <cstring>
#include <vector>

class SavedGlobals {
public:
    SavedGlobals() = default;
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;
    ~SavedGlobals()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            std::memcpy(it->where, it->bytes.data(), it->bytes.size());
    }

    template <class T>
    void keep(T& variable)
    {
        const char* bytes = reinterpret_cast<const char*>(&variable);
        saved_.push_back({&variable, std::vector<char>(bytes, bytes + sizeof(T))});
    }
    template <class T, class... More>
    void keep(T& first, More&... more)
    {
        keep(first);
        keep(more...);
    }

private:
    struct Saved {
        void* where;
        std::vector<char> bytes;
    };
    std::vector<Saved> saved_;
};
