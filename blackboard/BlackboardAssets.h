#pragma once
// The blackboard's asset types, registered under their class names so that
// authored files can use them as "type": "FloatVariable", "GameEvent", ...
namespace eng {
class AssetDatabase;
}

void RegisterBlackboardAssetTypes(eng::AssetDatabase& database);
