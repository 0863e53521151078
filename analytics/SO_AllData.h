#pragma once
// Analytics data gathered during play and reported with the session's events.
#include "engine/assets/DataAsset.h"

namespace Vorn::Analytics {

class SO_AllData final : public eng::DataAsset {
public:
    int NumberOfLineDeletes = 0; // delete actions, counted by the connection handlers
};

} // namespace Vorn::Analytics
