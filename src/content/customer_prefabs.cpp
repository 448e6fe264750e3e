// The customer variants: one shared body mesh in each variant's colours, the face sheet on the
// face patch (material slot 1), arms at the shoulders and an animator driver for the walk and the
// two greetings.

#include "content/customer_prefabs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/meshes/customer_mesh.hpp"
#include "content/primitives.hpp"
#include "engine/core/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/material.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/procedural/canvas2d.hpp"
#include "engine/procedural/path2d.hpp"
#include "game/customers/guest.hpp"

namespace content {

using engine::Canvas2D;
using engine::Color;
using engine::GameObject;
using engine::Paint;
using engine::Path2D;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// ---- The face sheet ----

constexpr int FACE_SHEET_SIZE = 512;
constexpr int QUARTER = FACE_SHEET_SIZE / 2;
const Color INK{0.16f, 0.1f, 0.1f, 1};
const Color MOUTH_RED{0.72f, 0.18f, 0.2f, 1};
const Color TONGUE{0.96f, 0.5f, 0.55f, 1};
const Color CHEEK{1.0f, 0.45f, 0.5f, 0.45f};
const Color TEAR{0.55f, 0.8f, 1.0f, 0.9f};
const Color SHINE{1, 1, 1, 1};

/// Where things sit on a quarter, as fractions of it: the patch spans the head's front from 50
/// degrees left to 50 right and from 45 down to 35 up, so the head's centre is at v = 0.5625.
constexpr float EYE_V = 0.68f, EYE_DU = 0.17f, MOUTH_V = 0.36f;
constexpr float EYE_RX = 0.045f, EYE_RY = 0.065f;

/// A quarter's pixel frame: fractions of the quarter to canvas pixels.
struct Quarter {
    int column, row;  // 0 or 1; row 0 is the bottom half of the sheet
    // The column or row is added before scaling. In quarter {1, 0}, At(0.5, 0.68) is x = 1.5 * 256
    // = 384 and y = 0.68 * 256 = 174.08.
    Vector2 At(float u, float v) const {
        return {(static_cast<float>(column) + u) * QUARTER, (static_cast<float>(row) + v) * QUARTER};
    }
    float Size(float fraction) const { return fraction * QUARTER; }
};

/// Points along an elliptic arc (degrees, counter-clockwise from +x).
std::vector<Vector2> Arc(Vector2 centre, float rx, float ry, float fromDeg, float toDeg, int steps = 24) {
    // Both ends are included, so 24 steps give 25 points. From 200 to 340 degrees, point 12 lies
    // at 270, the bottom of the ellipse. The step count must be above zero, since it divides.
    std::vector<Vector2> points;
    for (int i = 0; i <= steps; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps)) *
                  engine::Mathf::Deg2Rad;
        points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
    }
    return points;
}

void OpenEye(Canvas2D& canvas, const Quarter& q, float u) {
    Vector2 c = q.At(u, EYE_V);
    canvas.Fill(Path2D().AddEllipse(c, q.Size(EYE_RX), q.Size(EYE_RY)), Paint::Solid(INK));
    // Painted after the ink so that it lies on top, up and to the right of the eye's centre in
    // both eyes, as if lit from one side.
    canvas.Fill(Path2D().AddCircle(c + Vector2{q.Size(0.015f), q.Size(0.025f)}, q.Size(0.016f)),
                Paint::Solid(SHINE));
}

/// A closed eye: an arc bowed up (a happy squint) or down (shut).
void ClosedEye(Canvas2D& canvas, const Quarter& q, float u, bool bowUp) {
    Vector2 c = q.At(u, EYE_V - (bowUp ? 0.02f : 0.0f));
    // With v pointing up, 15 to 165 degrees runs over the top of the ellipse and 195 to 345 under
    // its bottom.
    float from = bowUp ? 15.0f : 195.0f, to = bowUp ? 165.0f : 345.0f;
    canvas.Fill(Path2D().AddStroke(Arc(c, q.Size(0.06f), q.Size(0.045f), from, to), q.Size(0.022f)),
                Paint::Solid(INK));
}

// The cheeks sit at u = 0.23 and 0.77. Their colour is translucent, so they tint what lies
// beneath.
void Cheeks(Canvas2D& canvas, const Quarter& q) {
    for (float u : {0.5f - 0.27f, 0.5f + 0.27f})
        canvas.Fill(Path2D().AddEllipse(q.At(u, 0.5f), q.Size(0.06f), q.Size(0.035f)), Paint::Solid(CHEEK));
}

void PaintIdle(Canvas2D& canvas, const Quarter& q) {
    OpenEye(canvas, q, 0.5f - EYE_DU);
    OpenEye(canvas, q, 0.5f + EYE_DU);
    // The lower part of an ellipse makes a smile. Its centre is raised by 0.06 and its radius is
    // 0.07, so the lowest point comes to 0.35, close to MOUTH_V.
    canvas.Fill(Path2D().AddStroke(Arc(q.At(0.5f, MOUTH_V + 0.06f), q.Size(0.09f), q.Size(0.07f), 200, 340),
                                   q.Size(0.022f)),
                Paint::Solid(INK));
    Cheeks(canvas, q);
}

void PaintHappy(Canvas2D& canvas, const Quarter& q) {
    ClosedEye(canvas, q, 0.5f - EYE_DU, true);
    ClosedEye(canvas, q, 0.5f + EYE_DU, true);
    // A wide open smile: the lower half of an ellipse with a tongue.
    Vector2 c = q.At(0.5f, MOUTH_V + 0.03f);
    Path2D mouth;
    mouth.AddPolygon(Arc(c, q.Size(0.13f), q.Size(0.11f), 180, 360));
    canvas.Fill(mouth, Paint::Solid(MOUTH_RED));
    // The tongue reaches 0.075 + 0.03 = 0.105 below the mouth's centre, just inside the mouth's
    // depth of 0.11. A larger one would stick out past the lip.
    canvas.Fill(Path2D().AddEllipse(c + Vector2{0, -q.Size(0.075f)}, q.Size(0.06f), q.Size(0.03f)),
                Paint::Solid(TONGUE));
    // The outline comes last so that it covers the edges of the red fill and the tongue.
    canvas.Fill(Path2D().AddStroke(Arc(c, q.Size(0.13f), q.Size(0.11f), 180, 360), q.Size(0.016f), true),
                Paint::Solid(INK));
    Cheeks(canvas, q);
}

void PaintSad(Canvas2D& canvas, const Quarter& q) {
    OpenEye(canvas, q, 0.5f - EYE_DU);
    OpenEye(canvas, q, 0.5f + EYE_DU);
    // Brows raised in the middle.
    canvas.Fill(Path2D().AddLine(q.At(0.5f - EYE_DU - 0.06f, EYE_V + 0.1f),
                                 q.At(0.5f - EYE_DU + 0.05f, EYE_V + 0.14f), q.Size(0.02f)),
                Paint::Solid(INK));
    canvas.Fill(Path2D().AddLine(q.At(0.5f + EYE_DU + 0.06f, EYE_V + 0.1f),
                                 q.At(0.5f + EYE_DU - 0.05f, EYE_V + 0.14f), q.Size(0.02f)),
                Paint::Solid(INK));
    // A frown, and a tear under one eye.
    canvas.Fill(Path2D().AddStroke(Arc(q.At(0.5f, MOUTH_V - 0.05f), q.Size(0.08f), q.Size(0.06f), 20, 160),
                                   q.Size(0.022f)),
                Paint::Solid(INK));
    Vector2 tear = q.At(0.5f - EYE_DU - 0.01f, EYE_V - 0.12f);
    Path2D drop;
    drop.AddCircle(tear, q.Size(0.025f));
    // The triangle's base is almost as wide as the circle at that height, so the two join into a
    // drop with its tip 0.06 above the centre. They share one fill because the colour is
    // translucent: two fills would show a denser patch where they overlap.
    drop.AddPolygon({tear + Vector2{-q.Size(0.024f), q.Size(0.006f)}, tear + Vector2{0, q.Size(0.06f)},
                     tear + Vector2{q.Size(0.024f), q.Size(0.006f)}});
    canvas.Fill(drop, Paint::Solid(TEAR));
}

void PaintWink(Canvas2D& canvas, const Quarter& q) {
    OpenEye(canvas, q, 0.5f - EYE_DU);
    ClosedEye(canvas, q, 0.5f + EYE_DU, false);
    canvas.Fill(Path2D().AddStroke(Arc(q.At(0.5f, MOUTH_V + 0.07f), q.Size(0.1f), q.Size(0.08f), 195, 345),
                                   q.Size(0.024f)),
                Paint::Solid(INK));
    Cheeks(canvas, q);
}

std::shared_ptr<engine::Texture2D> PaintFaceSheet() {
    Canvas2D canvas(FACE_SHEET_SIZE, FACE_SHEET_SIZE);
    // Each pair is column, then row: happy is bottom left, idle top left, sad top right and wink
    // bottom right. Anything that picks a face by texture offset depends on this layout.
    PaintHappy(canvas, {0, 0});
    PaintIdle(canvas, {0, 1});
    PaintSad(canvas, {1, 1});
    PaintWink(canvas, {1, 0});
    auto texture = canvas.ToTexture("GuestFaceSheet");
    // Coordinates past the edge come back on the other side: u = 1.5 samples the same place as u =
    // 0.5.
    texture->wrapMode = engine::WrapMode::Repeat;
    return texture;
}

// ---- The variants ----

struct Variant {
    Color skin;
    float size;  // of the body under the root (the spawner scales the root by 8)
};

// Indexed by the variant number. If CUSTOMER_VARIANTS grows without a new row here, the added
// variant gets size 0 and its body shrinks to nothing.
const Variant VARIANTS[CUSTOMER_VARIANTS] = {
    {{0.96f, 0.6f, 0.47f}, 1.0f},
    {{0.5f, 0.72f, 0.96f}, 0.96f},
    {{0.58f, 0.86f, 0.58f}, 1.04f},
    {{0.78f, 0.62f, 0.94f}, 0.98f},
};

/// The body and arm meshes are made once per process and shared by every customer.
const CustomerMeshes& Meshes() {
    static const CustomerMeshes meshes = MakeCustomer();
    return meshes;
}
// All customers point to this one mesh, so a change made to it at run time shows on each of them.
std::shared_ptr<engine::Mesh> BodyMesh() {
    static auto mesh = std::make_shared<engine::Mesh>(Meshes().body);
    return mesh;
}
std::shared_ptr<engine::Mesh> ArmMesh() {
    static auto mesh = std::make_shared<engine::Mesh>(Meshes().arm);
    return mesh;
}

// Makes a new material per call, so one customer's face can change without the others'. The sheet
// behind it is shared.
std::shared_ptr<engine::Material> FaceMaterial() {
    auto face = std::make_shared<engine::Material>("GuestFace");
    face->SetMainTexture(FaceSheet());
    face->blend = engine::BlendMode::Transparent;
    face->renderQueue = 3000;
    return face;
}

// Builds root, then body with its two arms beneath it, and the wish point beside the body. The
// animator and the Guest component sit on the root, while the driver moves only the body and arms.
GameObject* MakeCustomer(int variant, Transform* parent) {
    const Variant& look = VARIANTS[variant];
    const CustomerMeshes& meshes = Meshes();
    GameObject* root = GameObject::Create("Guest" + std::to_string(variant), parent);

    GameObject* body = GameObject::Create("body", root->transform());
    // The size goes on the body, which leaves the root's scale free for the spawner. The arms
    // inherit it as children.
    body->transform()->SetLocalScale(Vector3::one() * look.size);
    auto* renderer = body->AddComponent<engine::MeshRenderer>();
    renderer->mesh = BodyMesh();
    renderer->sharedMaterials = {ColorMaterial("GuestSkin" + std::to_string(variant), look.skin),
                                 FaceMaterial()};

    Transform* arms[2] = {};
    const Vector3 shoulders[2] = {meshes.shoulderNegX, meshes.shoulderPosX};
    for (int side = 0; side < 2; ++side) {
        GameObject* arm = GameObject::Create(side == 0 ? "armNegX" : "armPosX", body->transform());
        arm->transform()->SetLocalPosition(shoulders[side]);
        auto* armRenderer = arm->AddComponent<engine::MeshRenderer>();
        armRenderer->mesh = ArmMesh();
        // The same material object as the body's skin, so arms and body keep one colour.
        armRenderer->SetSharedMaterial(renderer->sharedMaterials[0]);
        arms[side] = arm->transform();
    }

    GameObject* wish = GameObject::Create("targetIconPos", root->transform());
    // This object hangs from the root and does not inherit the body's scale, so the size is
    // multiplied in by hand: for size 0.96, a point at height 1 goes to 0.96. It also stays still
    // while the body bobs.
    wish->transform()->SetLocalPosition(meshes.wishPoint * look.size);

    auto* animator = root->AddComponent<engine::Animator>();
    // Must come after the body's scale is set: the driver records the current position and scale
    // as the rest pose and writes them back as it animates.
    AttachCustomerDriver(*animator, body->transform(), arms[0], arms[1]);
    auto* guest = root->AddComponent<game::Guest>();
    guest->body = body;
    guest->targetIconPos = wish->transform();
    return root;
}

// ---- The animations ----

constexpr float WALK_STEPS_PER_SECOND = 2.6f;  // full cycles (two steps each)
constexpr float WALK_BOB = 0.008f;             // in customer units
constexpr float WALK_ROLL = 5.0f;              // degrees
constexpr float WALK_ARM_SWING = 28.0f;
constexpr float ARM_REST_OUT = 8.0f;  // arms hang slightly away from the body
constexpr float WAVE_DURATION = 1.8f;
// Degrees added to the arm's rest angle. At full strength the arm stands at 8 + 150 = 158 degrees
// and WAVE_SWING moves it between 136 and 180.
constexpr float WAVE_RAISE = 150.0f;
constexpr float WAVE_SWING = 22.0f;
constexpr float TALK_DURATION = 2.0f;
constexpr float BREATH_RATE = 1.4f;

/// 0 at the ends of a gesture, 1 in its middle, with a quick rise and fall.
float Envelope(float t, float duration) {
    const float edge = 0.25f;
    if (t <= 0 || t >= duration) return 0;
    return std::min({1.0f, t / edge, (duration - t) / edge});
}

struct CustomerPose {
    // Handles rather than pointers, looked up again on every update because the objects can be
    // destroyed while the driver remains.
    engine::Handle<Transform> body, armNegX, armPosX;
    Vector3 bodyRest{};
    Vector3 bodyScale{1, 1, 1};
    float walkPhase = 0;  // radians
    float breathPhase = 0;
    float waveTime = -1;  // seconds into the gesture; negative: not playing
    float talkTime = -1;
};

// Computes the whole pose afresh from the clocks in CustomerPose and writes absolute values, so
// errors do not build up in the transforms. Walk, breath and gestures are summed into the angles
// before anything is written.
void Animate(CustomerPose& pose, engine::Animator& animator, float dt) {
    Transform* body = pose.body.Get();
    Transform* armNeg = pose.armNegX.Get();
    Transform* armPos = pose.armPosX.Get();
    if (!body || !armNeg || !armPos) return;

    // A trigger that arrives mid-gesture restarts it from zero. Wave and talk have separate
    // clocks, so both can play at once.
    if (animator.ConsumeTrigger("Wave")) pose.waveTime = 0;
    if (animator.ConsumeTrigger("Conversation")) pose.talkTime = 0;
    const float moving = std::clamp(animator.GetFloat("MoveSpeed"), 0.0f, 1.0f);
    // At full speed a frame of 1/60 s adds 2.6 * 2 * pi / 60, about 0.27 radians. The wrap at a
    // full turn keeps the float precise over a long session. At rest the phase stands still, and
    // the factor moving below hides the stride it stopped at.
    pose.walkPhase = std::fmod(
        pose.walkPhase + dt * WALK_STEPS_PER_SECOND * 2 * engine::Mathf::PI * std::max(moving, 0.0f),
        2 * engine::Mathf::PI);
    pose.breathPhase =
        std::fmod(pose.breathPhase + dt * BREATH_RATE * 2 * engine::Mathf::PI, 2 * engine::Mathf::PI);

    const float stride = std::sin(pose.walkPhase);
    // Breathing fades out as walking fades in, and is gone at full speed.
    const float breath = std::sin(pose.breathPhase) * (1 - moving);
    float bodyPitch = 0, armNegOut = ARM_REST_OUT, armPosOut = ARM_REST_OUT;
    // Opposite signs, so one arm goes forward while the other goes back.
    float armNegSwing = stride * WALK_ARM_SWING * moving, armPosSwing = -stride * WALK_ARM_SWING * moving;

    if (pose.waveTime >= 0) {
        pose.waveTime += dt;
        float e = Envelope(pose.waveTime, WAVE_DURATION);
        armPosOut += e * (WAVE_RAISE + WAVE_SWING * std::sin(pose.waveTime * 14.0f));
        // The envelope is already zero at this point, so the arm is back at its walking or resting
        // angle and ending the gesture causes no jump.
        if (pose.waveTime >= WAVE_DURATION) pose.waveTime = -1;
    }
    if (pose.talkTime >= 0) {
        pose.talkTime += dt;
        float e = Envelope(pose.talkTime, TALK_DURATION);
        bodyPitch += e * 5.0f * std::sin(pose.talkTime * 9.0f);
        // Both arms are held around -35 degrees, and the 1.5 radian offset on the second keeps
        // them from moving in step.
        armNegSwing += e * (-35.0f + 12.0f * std::sin(pose.talkTime * 7.0f));
        armPosSwing += e * (-35.0f + 12.0f * std::sin(pose.talkTime * 7.0f + 1.5f));
        if (pose.talkTime >= TALK_DURATION) pose.talkTime = -1;
    }

    // The absolute value gives two bobs per walk cycle, one for each step, while the roll below
    // keeps the sign and leans once to each side.
    body->SetLocalPosition(pose.bodyRest + Vector3{0, std::fabs(stride) * WALK_BOB * moving, 0});
    body->SetLocalEulerAngles({bodyPitch, 0, stride * WALK_ROLL * moving});
    // Only the height breathes, by up to 1.5 percent: a body of size 1.04 peaks at about 1.056.
    body->SetLocalScale(
        Vector3{pose.bodyScale.x, pose.bodyScale.y * (1 + 0.015f * breath), pose.bodyScale.z});
    // About +z swings the +x arm outward, about -z the -x arm; about x forward or back.
    armPos->SetLocalEulerAngles({armPosSwing, 0, armPosOut});
    armNeg->SetLocalEulerAngles({armNegSwing, 0, -armNegOut});
}

}  // namespace

std::shared_ptr<engine::Texture2D> FaceSheet() {
    static const std::shared_ptr<engine::Texture2D> sheet = PaintFaceSheet();
    return sheet;
}

// All three transforms should be in their rest pose, and body must not be null because it is read
// at once. Assigning the driver replaces one set earlier.
void AttachCustomerDriver(engine::Animator& animator, Transform* body, Transform* armNegX,
                          Transform* armPosX) {
    auto pose = std::make_shared<CustomerPose>();
    pose->body = body;
    pose->armNegX = armNegX;
    pose->armPosX = armPosX;
    pose->bodyRest = body->localPosition();
    pose->bodyScale = body->localScale();
    // The lambda shares ownership of the pose, so the state lives as long as the driver and each
    // animator has its own.
    animator.driver = [pose](engine::Animator& a, float dt) { Animate(*pose, a, dt); };
}

// Registers builders under GuestPrefab/Guest0 and upwards; no customer is made here. The variant
// is captured by value, since the loop counter is gone by the time a builder runs.
void RegisterCustomerPrefabs() {
    for (int variant = 0; variant < CUSTOMER_VARIANTS; ++variant)
        engine::Resources::RegisterPrefab(
            "GuestPrefab/Guest" + std::to_string(variant),
            [variant](Transform* parent) { return MakeCustomer(variant, parent); });
}

}  // namespace content
