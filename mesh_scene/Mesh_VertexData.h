#pragma once
// One vertex of the puzzle: a sphere with a counter of the lines it can
// still take. Keeps the vertex's connection lists (the callers keep them
// symmetric), tells whether the vertex is closed off, and plays its
// animations and spatial sounds.
//
// Life of a vertex: hidden until its staggered pop-in, then shown with its
// counter, then retired once closed off (label destroyed, sphere shrunk and
// destroyed); a retired vertex stays retired for the rest of its puzzle.
#include "blackboard/ValueVariables.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Material.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace eng {
class AudioMixerGroup;
class AudioSource;
} // namespace eng
namespace Vorn::Sound {
class SO_UiSounds;
enum class SoundList : int;
} // namespace Vorn::Sound

namespace Vorn::MeshScene {

class SO_MeshState;
class SO_VertexAnimationSettings;
class Mesh_VertexPopIn;

class Mesh_VertexData final : public eng::Component {
    // First: it fits in the end of Component's own fields.
    bool m_retired = false;

public:
    eng::Ref<eng::GameObject> _sphereObject;
    eng::Ref<eng::GameObject> _textObject;
    // How the number is drawn (set up when the vertex is created).
    static constexpr float kLabelCapPixels = 14;
    static constexpr glm::vec4 kLabelColor{0.98f, 0.98f, 1.0f, 1};
    static constexpr glm::vec4 kLabelBacking{0.07f, 0.08f, 0.14f, 1};
    eng::AudioMixerGroup* _keySoundMixerGroup = nullptr;
    eng::MaterialPtr _vertexMaterial;
    eng::MaterialPtr _blinkingVertexMaterial;
    eng::Ref<eng::MeshRenderer> _vertexRenderer;
    SO_MeshState* _meshState = nullptr;
    SO_VertexAnimationSettings* _animationSettings = nullptr;
    FloatVariable* _playerScale = nullptr;
    Vorn::Sound::SO_UiSounds* _sounds = nullptr;
    // The puzzle's pop-in queue; when absent the vertex waits for its pop-in
    // in a routine of its own.
    eng::Ref<Mesh_VertexPopIn> _popIn;

    int VertexID = 0;
    std::vector<int> VertexConnections; // distinct model neighbours
    std::vector<int> TrueConnections;   // neighbours joined by a true line
    std::vector<int> FalseConnections;  // vertices joined by a false line

    eng::Ref<eng::TextMesh> _textMesh; // absent once the vertex is closed off
    glm::vec3 _sphereStartScale{1};
    glm::vec3 _textStartScale{1};

    // Further lines the vertex accepts.
    int NumberIndicator() const;
    bool Interacteable() const { return NumberIndicator() > 0; }
    // Every model edge drawn, no false line, and every triangle around it complete.
    bool IsVertexClosedOff() const;
    // Shows the count, or retires the vertex once it is closed off.
    void UpdateCounter();

    void Inflate(bool state);
    void PopDeflate();
    // Spatial sounds on the vertex, each on a source of its own so that they
    // may overlap (implemented in Mesh_VertexSounds.cpp).
    void PlayKey();
    void PlayLineConnectionSound();
    void PlayConnectingToZeroSound();
    void PlayBubbleSound();
    eng::Routine Blink();
    eng::Routine WarningBlink();
    // A closed-off vertex does not blink: it starts no routine at all (a
    // stage reached on a large model blinks every vertex at once).
    void BlinkVertex() {
        if (!IsVertexClosedOff()) StartRoutine(Blink());
    }
    void WarningBlinkVertex() { StartRoutine(WarningBlink()); }
    void AddConnection(int id);
    void RemoveConnection(int id);

    // The pop-in's second half, once its delay is over: shows the sphere and
    // the label with their tweens and plays the bubble sound.
    void ShowPopIn();

    // True once the retire routine has been started.
    bool IsRetired() const { return m_retired; }

    void OnCreate() override;
    void OnStart() override;

private:
    bool IsVertexInIncompleteTriangle() const;
    eng::Routine Retire();
    eng::Routine PopIn(float delay);
    void BeginPopIn();
    void SetMaterial(const eng::MaterialPtr& material);
};

} // namespace Vorn::MeshScene
