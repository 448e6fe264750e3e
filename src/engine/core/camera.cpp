/*
 * Keeps the lists of enabled cameras and lights, and converts points between world, viewport and
 * pixel space. OnEnable and OnDisable maintain the lists, and the queries read them through one
 * helper that prunes dead handles and skips whatever is not active. Going to the screen uses the
 * view and projection matrices, while the way back is worked out from the field of view alone.
 */
#include "engine/core/camera.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"

namespace engine {

namespace {
std::vector<Handle<Camera>> gCameras;
std::vector<Handle<Light>> gLights;

template <typename T>
std::vector<T*> Live(std::vector<Handle<T>>& list) {
    // Dead handles are removed from the caller's list itself, so a query also shortens gCameras or
    // gLights.
    std::erase_if(list, [](const Handle<T>& h) { return !h; });
    std::vector<T*> out;
    for (auto& h : list)
        if (h->isActiveAndEnabled()) out.push_back(h.Get());
    return out;
}
}  // namespace

int Camera::pixelWidth() const {
    return targetWidth > 0 ? targetWidth : Screen::width();
}
int Camera::pixelHeight() const {
    return targetHeight > 0 ? targetHeight : Screen::height();
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // View space keeps the left-handed convention: +z is in front of the camera.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()).Inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix().Multiply({view.x, view.y, view.z, 1});
    // Keeps the divide finite for points whose clip.w is almost zero.
    float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

// Scales the pixel's direction by the depth in screen.z. With a field of view of 60, t is about
// 0.577, so the top edge at z = 10 lies about 5.77 units above the camera's axis.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float ndcX = screen.x / pixelWidth() * 2 - 1;
    float ndcY = screen.y / pixelHeight() * 2 - 1;
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    Vector3 view{ndcX * t * aspect() * screen.z, ndcY * t * screen.z, screen.z};
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one())
        .MultiplyPoint3x4(view);
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    auto out = Live(gCameras);
    // The sort is stable, so cameras of equal depth stay in the order they were enabled, and
    // main() picks the tagged one of lowest depth.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() {
    gCameras.push_back(Handle<Camera>(this));
}
void Camera::OnDisable() {
    std::erase_if(gCameras, [&](const Handle<Camera>& h) { return !h || h.Get() == this; });
}

std::vector<Light*> Light::allLights() {
    return Live(gLights);
}
void Light::OnEnable() {
    gLights.push_back(Handle<Light>(this));
}
void Light::OnDisable() {
    std::erase_if(gLights, [&](const Handle<Light>& h) { return !h || h.Get() == this; });
}

}  // namespace engine
