/*
 * Hands the arguments after the program name to RunAudioCommand and returns its result.
 */
#include "tools/audio/AudioCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tools::audio::RunAudioCommand(args, std::cout, std::cerr);
}
