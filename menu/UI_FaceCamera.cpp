/*
 * The head is looked up on enabling while `_cam` is unset; each update then passes the
 * head-to-object vector to FaceAlong, and without a head the rotation stays as it is.
 */
#include "menu/UI_FaceCamera.h"

#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/scene/World.h"
#include "menu/UI_Placement.h"

namespace Vorn::UI {

void UI_FaceCamera::OnEnable() {
    if (_cam) return;
    if (const eng::Camera* camera = eng::FindMainCamera(GetWorld())) _cam = &camera->Owner();
}

void UI_FaceCamera::OnUpdate() {
    if (const eng::GameObject* head = _cam.get()) FaceAlong(Owner(), Owner().Position() - head->Position());
}

} // namespace Vorn::UI
