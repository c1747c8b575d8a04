/*
 * Converts a benchmark case to its slash-separated name and back, so that the name alone is enough
 * to rebuild the case.
 */
#include "cases.h"

#include <sstream>

namespace gcbench {

std::string Case::name() const {
    return subject + "/" + (channels == 1 ? "mono" : "stereo") + "/" + (int16 ? "i16" : "f32") + "/" +
           std::to_string(block) + "/" + signal;
}

// The shape checks precede the first assignment, so a false return leaves out untouched.
bool Case::parse(const std::string& name, Case& out) {
    std::vector<std::string> parts;
    std::stringstream in(name);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    if (parts.size() != 5) return false;
    if (parts[1] != "mono" && parts[1] != "stereo") return false;
    if (parts[2] != "f32" && parts[2] != "i16") return false;
    out.subject = parts[0];
    out.channels = parts[1] == "mono" ? 1 : 2;
    out.int16 = parts[2] == "i16";
    out.block = std::stoi(parts[3]);
    out.signal = parts[4];
    return true;
}

}  // namespace gcbench
