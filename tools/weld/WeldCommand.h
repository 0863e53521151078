#pragma once
// The model welding command behind the pelmora-weld tool, as functions so
// that tests drive it without a process.
//
//     pelmora-weld IN OUT
//
// reads IN (.gltf, .glb or .obj), welds it, drops degenerate triangles and
// writes OUT as glTF (.gltf with an embedded buffer, or .glb).
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tools::weld {

struct WeldFileReport {
    std::size_t verticesBefore = 0;
    std::size_t verticesAfter = 0;
    std::size_t triangles = 0;         // written, after dropping degenerate ones
    std::size_t degenerate = 0;        // dropped
    std::size_t duplicates = 0;        // triangles repeating an earlier one (kept)
    bool nearDuplicatesLeft = false;   // chains of near positions left distinct vertices at the same position
    std::vector<std::string> warnings; // from loading
};

// Loads `in`, welds it, drops degenerate triangles and saves `out`. False,
// with `error` naming the file, when loading or saving fails.
bool WeldModelFile(const std::filesystem::path& in, const std::filesystem::path& out, WeldFileReport& report,
                   std::string& error);

// The command line, without the program name. Writes the report to `out` and
// problems to `err`. Returns the exit code: 0 on success (also for --help),
// 1 when loading or saving fails, 2 on bad usage.
int RunWeldCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tools::weld
