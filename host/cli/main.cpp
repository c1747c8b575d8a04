// gatecomp: the gate and compressor on audio files, through the shipped
// deliverables.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli_error.h"
#include "commands.h"
#include "gatecomp/host_kit.h"

namespace {

using namespace gatecomp::cli;

// The caller picks the stream: standard output when help was asked for, standard error when the
// command is missing.
void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: gatecomp COMMAND [options]\n\n"
                 "commands:\n"
                 "  demo [OUT.wav]        process a built-in guitar take and draw a plot\n"
                 "  process IN OUT        process an audio file (WAV, FLAC, AIFF, MP3, Ogg and more; mono or a\n"
                 "                        linked pair); process IN... -o DIR for many files at once\n"
                 "  curve                 print the transfer curve of the settings\n"
                 "  builds                list the deliverables and which this processor runs\n"
                 "  presets               list the presets that --preset NAME takes\n"
                 "  selftest              check the deliverables this processor runs against the reference digests\n\n"
                 "gatecomp COMMAND --help (or gatecomp help COMMAND) shows the options of a command.\n\n"
                 "examples:\n"
                 "  a take:      gatecomp process take.wav take-out.wav --plot take.png\n"
                 "  a batch:     gatecomp process takes/ -o processed/ -j 8\n"
                 "  a pipe:      sox in.flac -t wav - | gatecomp process - - --format flac > out.flac\n"
                 "  a preset:    gatecomp process riff.wav riff-out.wav --preset tight-gate --gate-threshold -45\n"
                 "  a key file:  gatecomp process amp.wav amp-gated.wav --key di.wav --gate-hysteresis 6\n"
                 "               (the gate on the amp track opens and closes with the clean DI track)\n"
                 "  16-bit out:  gatecomp process mix.wav mix-16.wav --bits 16   (TPDF dither; --no-dither rounds)\n\n"
                 "exit status:\n"
                 "  0    every output was written\n"
                 "  1    a file could not be read, processed or written (in a batch: any of them)\n"
                 "  2    the arguments are wrong (unknown option, bad value, an option given twice)\n"
                 "  130  interrupted (Ctrl-C); nothing of an unfinished file is left\n");
}

// rest holds only the arguments after the command name. Exceptions from the commands pass through
// to main, which turns them into a message and an exit status.
int dispatch(const std::string& command, std::span<const std::string> rest) {
    if (command == "process") return processCommand(rest);
    if (command == "demo") return demoCommand(rest);
    if (command == "curve") return curveCommand(rest);
    if (command == "builds") return buildsCommand(rest);
    if (command == "presets") return presetsCommand(rest);
    if (command == "selftest") return selftestCommand(rest);
    // Also reached by "help" followed by an unknown name, since main sends that through here too.
    // A new command needs its own line above and a place in this list and in the usage text.
    throw UsageError("unknown command '" + command + "' (commands: demo, process, curve, builds, presets, selftest)");
}

}  // namespace

int main(int argc, char** argv) {
    // Owns the strings for the whole run; the spans handed to the commands only view them.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printUsage(stderr);
        std::fprintf(stderr, "\nto try it: gatecomp demo\n");
        // A bare call counts as wrong arguments, so scripts see a failure, whereas an explicit
        // request for help returns 0.
        return kExitUsageError;
    }
    // Valid only after the check for an empty list above.
    const std::string& command = args[0];
    try {
        // "help curve" is run as "curve --help", so each command explains its own options. Words
        // after the command name are ignored here.
        if (command == "help" && args.size() > 1) {
            const std::vector<std::string> help{"--help"};
            return dispatch(args[1], help);
        }
        // Follows the two-word form above, so "help" gets here only when it stands alone.
        if (command == "--help" || command == "-h" || command == "help") {
            printUsage(stdout);
            return 0;
        }
        if (command == "--version") {
            std::printf("gatecomp %s\n", GATECOMP_VERSION);
            return 0;
        }
        // For "curve --entries" the command receives just "--entries"; for "curve" alone it
        // receives an empty span.
        return dispatch(command, std::span<const std::string>(args).subspan(1));
    } catch (const CliError& e) {
        std::fprintf(stderr, "gatecomp: %s\n", e.what());
        // The exception brings its own status, which is how an interrupted run ends with 130.
        // Handlers are tried in order, so the specific types must stay ahead of std::exception.
        return e.exitCode();
    } catch (const gatecomp::kit::SettingsError& e) {
        std::fprintf(stderr, "gatecomp: %s\n", e.what());
        // Settings that the kit rejects came from the command line, so they count as wrong
        // arguments and not as a failed run.
        return kExitUsageError;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gatecomp: %s\n", e.what());
        // Whatever else derives from std::exception, such as a failed allocation, ends as a run
        // error with its message and does not terminate the program abruptly.
        return kExitRunError;
    }
}
