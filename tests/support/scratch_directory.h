// A scratch working directory for a test or a benchmark: made fresh, the current directory for
// its lifetime, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class ScratchDirectory {
public:
    // tag: the start of the directory's name, so a leftover one says whose it was. base: where
    // to make it; a run of many files picks a memory file system. Throws when it cannot be made,
    // which a test reports as a failure.
    explicit ScratchDirectory(std::string_view tag = "zolta-test",
                              const std::filesystem::path& base = std::filesystem::temp_directory_path());
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return Path_; }

    // Files and folders by name inside it.
    void Write(const std::string& name, std::string_view bytes) const;
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string Read(const std::string& name) const;  // "" when there is none
    void MakeDirectory(const std::string& name) const;
    void Remove(const std::string& name) const;

private:
    std::filesystem::path Previous_, Path_;
};
