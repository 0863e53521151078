/*
 * Binds the seven concrete value classes and GameEvent to the type strings by which asset files
 * select them, so a string changed here must also change in every authored file that uses it.
 */
#include "blackboard/BlackboardAssets.h"

#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "engine/assets/AssetDatabase.h"

void RegisterBlackboardAssetTypes(eng::AssetDatabase& database) {
    database.RegisterType<BoolVariable>("BoolVariable");
    database.RegisterType<FloatVariable>("FloatVariable");
    database.RegisterType<IntVariable>("IntVariable");
    database.RegisterType<StringVariable>("StringVariable");
    database.RegisterType<Vector2Variable>("Vector2Variable");
    database.RegisterType<Vector3Variable>("Vector3Variable");
    database.RegisterType<QuaternionVariable>("QuaternionVariable");

    database.RegisterType<GameEvent>("GameEvent");
}
