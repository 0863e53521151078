#pragma once
// The blackboard: value assets that hold one value any component may read or
// write. Authors set InitialValue (JSON key "InitialValue"); the game reads and
// writes RuntimeValue, which is set to InitialValue when the asset loads. Only
// InitialValue is authored, so every run starts from the author's value
// whatever the previous run wrote.
#include "engine/assets/DataAsset.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

template <class T>
class ValueVariable : public eng::DataAsset {
public:
    T InitialValue = DefaultValue();
    T RuntimeValue = DefaultValue();

    // Reads InitialValue; a missing key leaves the default (false, 0, empty,
    // zero vector, identity rotation).
    void Read(const eng::AssetReader& reader) override;
    void OnLoaded() override { RuntimeValue = InitialValue; }

private:
    static T DefaultValue() {
        if constexpr (std::is_same_v<T, glm::quat>)
            return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        else
            return T{};
    }
};

class BoolVariable final : public ValueVariable<bool> {};
class FloatVariable final : public ValueVariable<float> {};
class IntVariable final : public ValueVariable<std::int32_t> {};
class StringVariable final : public ValueVariable<std::string> {};
class Vector2Variable final : public ValueVariable<glm::vec2> {};
class Vector3Variable final : public ValueVariable<glm::vec3> {};
// JSON [x, y, z, w].
class QuaternionVariable final : public ValueVariable<glm::quat> {};

extern template class ValueVariable<bool>;
extern template class ValueVariable<float>;
extern template class ValueVariable<std::int32_t>;
extern template class ValueVariable<std::string>;
extern template class ValueVariable<glm::vec2>;
extern template class ValueVariable<glm::vec3>;
extern template class ValueVariable<glm::quat>;
