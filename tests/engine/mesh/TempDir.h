#pragma once
#include "tests/support/TempDir.h"

namespace mesh_test {
using testing_support::TempDir;
} // namespace mesh_test
