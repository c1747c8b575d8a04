#include "file_messages.h"

#include <regex>
#include <vector>

namespace gcfuzz {

namespace {

// {in} and {out} stand for the file names; a libsndfile text may appear only as
// the detail in parentheses at the end.
constexpr const char* kPatterns[] = {
    "{in} is empty \\(0 bytes\\): there is no audio in it",
    "cannot read {in}: the system refused \\(libsndfile: .*\\)",
    "{in} is not an audio file gatecomp knows: its contents match none of the formats it reads .* \\(libsndfile: .*\\)",
    "{in} holds samples in an encoding gatecomp cannot decode; convert it to PCM WAV or FLAC \\(libsndfile: .*\\)",
    "{in} is only [0-9]+ bytes long, too short for an audio file: .* \\(libsndfile: .*\\)",
    "{in} has a damaged or incomplete header, so its format, sample rate or length cannot be told: .* "
    "\\(libsndfile: .*\\)",
    "{in} is damaged [0-9]+\\.[0-9]{2} s into the audio and cannot be decoded from there; export it again "
    "\\(libsndfile: .*\\)",
    "{in} ends after [0-9]+\\.[0-9]{2} s of the [0-9]+\\.[0-9]{2} s its header announces: .*",
    "{in} holds no samples; there is nothing to process",
    "{in} has -?[0-9]+ channels; gatecomp processes one channel or a linked pair \\(two\\)",
    "{in}: sample rate -?[0-9.e+]+ Hz: must be .*",
    "cannot write {out}: libsndfile cannot write .* at -?[0-9]+ Hz",
};

std::string escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::string substituted(std::string pattern, const std::string& name, const std::string& value) {
    for (std::size_t at = pattern.find(name); at != std::string::npos; at = pattern.find(name, at + value.size())) {
        pattern.replace(at, name.size(), value);
    }
    return pattern;
}

}  // namespace

bool isToolFileMessage(const std::string& message, const std::string& input, const std::string& output) {
    // The names stay the same through a run: the patterns are made once.
    static std::string madeFor;
    static std::vector<std::regex> patterns;
    if (madeFor != input + '\n' + output) {
        madeFor = input + '\n' + output;
        patterns.clear();
        for (const char* pattern : kPatterns) {
            patterns.emplace_back(substituted(substituted(pattern, "{in}", escaped(input)), "{out}", escaped(output)));
        }
    }
    for (const std::regex& pattern : patterns) {
        if (std::regex_match(message, pattern)) return true;
    }
    return false;
}

}  // namespace gcfuzz
