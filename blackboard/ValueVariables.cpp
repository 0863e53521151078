/*
 * Fills a value asset's InitialValue from its JSON key. Read passes the present InitialValue,
 * whose type picks the ReadValue overload and whose value is the fallback.
 */
#include "blackboard/ValueVariables.h"

#include "engine/assets/AssetReader.h"

namespace {

constexpr const char* kInitialValue = "InitialValue";

bool ReadValue(const eng::AssetReader& r, bool def) { return r.Bool(kInitialValue, def); }
float ReadValue(const eng::AssetReader& r, float def) { return r.Float(kInitialValue, def); }
std::int32_t ReadValue(const eng::AssetReader& r, std::int32_t def) { return r.Int(kInitialValue, def); }
std::string ReadValue(const eng::AssetReader& r, const std::string& def) { return r.String(kInitialValue, def); }
glm::vec2 ReadValue(const eng::AssetReader& r, glm::vec2 def) { return r.Vec2(kInitialValue, def); }
glm::vec3 ReadValue(const eng::AssetReader& r, glm::vec3 def) { return r.Vec3(kInitialValue, def); }
glm::quat ReadValue(const eng::AssetReader& r, glm::quat def) { return r.Quat(kInitialValue, def); }

} // namespace

template <class T>
void ValueVariable<T>::Read(const eng::AssetReader& reader) {
    InitialValue = ReadValue(reader, InitialValue);
}

// Read is defined in this file alone, so each T needs a line here to match the header's extern
// declaration; without it, users of that type fail to link.
template class ValueVariable<bool>;
template class ValueVariable<float>;
template class ValueVariable<std::int32_t>;
template class ValueVariable<std::string>;
template class ValueVariable<glm::vec2>;
template class ValueVariable<glm::vec3>;
template class ValueVariable<glm::quat>;
