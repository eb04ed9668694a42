// Helpers of the viewer tests: a scratch working directory per test, and reading the
// catalogue back as plain values.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/catalog.h"

// Makes a fresh directory, works in it for the test's lifetime, removes it afterwards.
class ScratchDirectory {
public:
    // base: where to make it; a test of many files picks a memory file system.
    explicit ScratchDirectory(const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        previous_ = std::filesystem::current_path();
        std::string pattern = (base / "zoltavu-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path_ / name, std::ios::binary);
        out << bytes;
    }
    void MakeDirectory(const std::string& name) const { std::filesystem::create_directory(path_ / name); }
    void Remove(const std::string& name) const { std::filesystem::remove(path_ / name); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_, path_;
};

struct EntryValues {
    std::string Name, Description1, Description2;
    bool operator==(const EntryValues&) const = default;
};

inline void PrintTo(const EntryValues& e, std::ostream* os)
{
    *os << "{" << e.Name << " | \"" << e.Description1 << "\" | \"" << e.Description2 << "\"}";
}

// The entries between the sentinels, in list order; the backward links are checked on the way.
inline std::vector<EntryValues> CatalogValues()
{
    std::vector<EntryValues> out;
    for (CatalogEntry* e = HeadSentinel->Next; e != TailSentinel; e = e->Next) {
        EXPECT_EQ(e->Next->Prev, e) << "broken back link after " << e->Name.Str();
        out.push_back({e->Name.Str(), e->Description1.Str(), e->Description2.Str()});
    }
    return out;
}

// 1-based place of an entry in the list (0 for HeadSentinel).
inline int PlaceOf(const CatalogEntry* entry)
{
    int place = 0;
    for (const CatalogEntry* e = HeadSentinel; e && e != entry; e = e->Next) ++place;
    return place;
}
