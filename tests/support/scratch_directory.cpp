/*
 * mkdtemp makes a uniquely named directory and the process moves into it; the destructor moves
 * back and deletes the tree. The current directory belongs to the whole process, so nested
 * instances must end in reverse order. The file helpers join names to Path_.
 */
#include "tests/support/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchDirectory::ScratchDirectory(std::string_view tag, const std::filesystem::path& base)
{
    Previous_ = std::filesystem::current_path();
    std::string pattern = (base / (std::string(tag) + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so pattern must be writable and afterwards holds the real
    // name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a scratch directory in " + base.string() + ": " + std::strerror(errno));
    }
    Path_ = pattern;
    std::filesystem::current_path(Path_);
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    // Step out before deleting; the error_code forms keep this destructor from throwing.
    std::filesystem::current_path(Previous_, ignored);
    // A test may have taken the write bit from a folder inside; give it back so all goes.
    for (auto it = std::filesystem::recursive_directory_iterator(Path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A folder is visited before the iterator enters it, so the mode is restored in time.
        // chmod follows links, hence the symlink test.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    chmod(Path_.c_str(), 0700);
    std::filesystem::remove_all(Path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, std::string_view bytes) const
{
    std::ofstream out(Path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open, write or flush all leave the stream failed, so one check covers them.
    if (!out.flush()) throw std::runtime_error("cannot write " + (Path_ / name).string());
}

void ScratchDirectory::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ScratchDirectory::Read(const std::string& name) const
{
    std::ifstream in(Path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScratchDirectory::MakeDirectory(const std::string& name) const { std::filesystem::create_directory(Path_ / name); }

void ScratchDirectory::Remove(const std::string& name) const { std::filesystem::remove(Path_ / name); }
