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

#include "tests/support/scratch_directory.h"
#include "viewer/catalog.h"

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
