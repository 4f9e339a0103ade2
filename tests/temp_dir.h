// Scratch folders for tests that need real files, and a way to run code inside one.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vm::test {

// A fresh, uniquely named folder under the system's temporary folder, removed with everything in
// it when the object goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vm-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes exactly (no line-end translation) to a path relative to the folder,
    // creating the folders on the way.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file.string());
        return file;
    }

private:
    std::filesystem::path path_;
};

// Makes a folder the current directory for as long as the object lives, since the vocabulary is
// read by paths relative to it.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// How many of this process's open file descriptors refer to something inside the folder.
inline int openFilesUnder(const std::filesystem::path& folder) {
    const std::string prefix = std::filesystem::canonical(folder).string() + "/";
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
        if (!unreadable && target.compare(0, prefix.size(), prefix) == 0) ++count;
    }
    return count;
}

// "W1\r\nW2\r\n..." : n items with carriage return and line feed line ends.
inline std::string numberedLines(const std::string& stem, int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += stem + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace vm::test
