#pragma once
// A perspective camera. Screen points are pixels of the target (the screen unless a target size
// is set), origin at the bottom left; z of a screen point is the distance along the camera's
// forward axis.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Camera : public Behaviour {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearColor = true;
    bool postProcessing = true;
    /// The picture's brightness before the tone map (the main screen camera's counts for the view).
    float exposure = 1.0f;
    /// Drawing order among cameras (higher draws later).
    float depth = 0;
    /// Layers this camera draws (bit per layer).
    uint32_t cullingMask = 0xffffffffu;
    /// Pixel size of an off-screen target; 0 draws to the screen.
    int targetWidth = 0, targetHeight = 0;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// Screen pixel (x, y) at `z` units in front of the camera, to world.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    /// The camera tagged "MainCamera" (the first active one).
    static Camera* main();
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;
};

class Light : public Behaviour {
  public:
    enum class Type { Directional, Point };
    Type type = Type::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    bool shadows = true;
    static std::vector<Light*> allLights();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
