/*
 * Creates a uniquely named directory for its owner's lifetime and deletes it with its contents on
 * destruction.
 */
#include "scratch_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace hosttest {

ScratchDir::ScratchDir() {
    std::filesystem::create_directories(GATECOMP_TEST_SCRATCH_DIR);
    std::string pattern = std::string(GATECOMP_TEST_SCRATCH_DIR) + "/run-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp writes the unique name over the X's, hence the writable, null-terminated copy.
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken away write permission, which would block the removal. The error_code
    // overloads keep filesystem errors from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> ScratchDir::entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.insert(e.path().filename().string());
    return names;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace hosttest
