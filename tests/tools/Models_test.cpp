/*
 * Prints one line for each generated model with its counts, its flat and closed flags and
 * CheckModel's findings, asserting nothing about any of them.
 */
#include "tools/content/ModelChecks.h"
#include "tools/models/Models.h"

#include <gtest/gtest.h>

TEST(Scratch, All) {
    for (const auto& m : tools::models::GenerateAllModels()) {
        const auto r = tools::content::CheckModel(m.mesh);
        std::string s;
        for (auto& e : r.errors) s += " E:" + e;
        for (auto& w : r.warnings) s += " W:" + w;
        std::printf("%-28s %4zu %4zu flat=%d closed=%d%s\n", m.name.c_str(), r.triangles, r.vertices, r.flat, r.closed, s.c_str());
    }
}
