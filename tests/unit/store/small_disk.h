#pragma once
// A real, tiny file system for the save store's disk tests: a tmpfs of a few
// KiB mounted in a private mount namespace of this process, so that nobody
// else sees it and it disappears with the process (and its children, which
// inherit the namespace). It can be filled, freed and made read-only.
// Mounting needs CAP_SYS_ADMIN (root); where it is refused, available() says
// why and the tests skip.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace store_test {

class SmallDisk {
public:
    // Whether tmpfs mounts work here; `why` says why not. Moves this process
    // into a mount namespace of its own, once.
    static bool available(std::string& why) {
        static std::string refused = [] {
            if (::unshare(CLONE_NEWNS) != 0) return "cannot make a private mount namespace: " + std::string(std::strerror(errno));
            if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return "cannot make mounts private: " + std::string(std::strerror(errno));
            return std::string();
        }();
        why = refused;
        return refused.empty();
    }

    explicit SmallDisk(std::size_t bytes) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "convoy-disk-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("convoy-test", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            ::rmdir(dir_.c_str());
            throw std::runtime_error("mounting a tmpfs failed: " + why);
        }
    }
    ~SmallDisk() {
        ::umount2(dir_.c_str(), MNT_DETACH);
        ::rmdir(dir_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    // Writes a filler file until the disk has no block left.
    void fill() {
        std::FILE* f = std::fopen(filler().c_str(), "ab");
        if (!f) throw std::runtime_error("cannot create the filler file");
        std::setvbuf(f, nullptr, _IONBF, 0);
        for (std::size_t size : {std::size_t{64} * 1024, std::size_t{512}}) {
            const std::string block(size, 'x');
            while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
            }
        }
        std::fclose(f);
    }
    void free() { std::filesystem::remove(filler()); }

    // Remounts the disk read-only (nothing may be open for writing on it) or
    // writable again.
    void setReadOnly(bool readOnly) {
        if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) != 0)
            throw std::runtime_error("remounting failed: " + std::string(std::strerror(errno)));
    }

private:
    std::filesystem::path filler() const { return dir_ / "filler"; }
    std::filesystem::path dir_;
};

} // namespace store_test
