// A fresh, empty directory per test inside the build tree, removed after the
// test; with a listing to check that a run left nothing unexpected behind.
#pragma once

#include <set>
#include <string>

namespace hosttest {

class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries, hidden ones included.
    std::set<std::string> entries() const;

private:
    std::string path_;
};

bool exists(const std::string& path);

}  // namespace hosttest
