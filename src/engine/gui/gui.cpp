/*
 * Lays out the widget trees, turns them into a draw list, answers hit tests and routes pointers to
 * widgets. One pass walks the enabled canvases and records their graphics back to front; drawing
 * reads that list forwards and hit testing reads it backwards, so both agree on what is on top.
 * The list is shared static state holding raw pointers, valid only until objects change, which is
 * why public queries run a new pass first. Pointer handling keeps its own records and repeats the
 * pass whenever a handler may have altered the panel.
 */
#include "engine/gui/gui.hpp"

#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/graphic.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/gui/selectable.hpp"

namespace engine {

namespace {

/// One drawn graphic of a layout pass, in drawing order.
struct Node {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    Matrix4x4 world;
    Rect local;
    float alpha = 1;
    bool blocksRaycasts = true;
};

// Storage shared by the layout, drawing and lookup functions. It is kept between passes so that
// the vectors hold on to their capacity.
struct PassState {
    std::vector<Canvas*> canvases;
    std::vector<Node> nodes;
    GuiDrawList drawList;
};
PassState& P() {
    static PassState p;
    return p;
}

void Visit(Transform* t, const Matrix4x4& parentWorld, Vector2 parentSize, Vector2 parentPivot, float alpha,
           bool blocks) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    // Slot 1 is tried first because a widget made by CreateWidget has its RectTransform right
    // after the Transform; the full lookup covers other orders.
    RectTransform* rt =
        go->components().size() > 1 ? dynamic_cast<RectTransform*>(go->components()[1].get()) : nullptr;
    if (!rt) rt = go->GetComponent<RectTransform>();
    const WidgetParts parts = rt ? rt->parts() : RectTransform::FindParts(*go);
    if (parts.group && parts.group->enabled()) {
        alpha *= parts.group->alpha;
        blocks = blocks && parts.group->blocksRaycasts;
    }
    // This comes before the alpha test, so the selectable of a faded-out object still gets its
    // layout call and tint.
    if (parts.selectable && parts.selectable->enabled()) {
        parts.selectable->OnLayout();
        parts.selectable->ApplyTint();
    }
    Graphic* graphic = parts.graphic && parts.graphic->enabled() ? parts.graphic : nullptr;
    // A faded-out subtree is skipped whole: not drawn, not hit.
    if (!(alpha > 0)) return;
    // An object without a RectTransform passes a zero size and a centred pivot on to its children,
    // and its own graphic gets an empty rectangle.
    Vector2 size{}, pivot{0.5f, 0.5f};
    Rect local{};
    if (rt) {
        // Refresh may shift the local position, so it has to run before the world matrix below is
        // built from that position.
        rt->Refresh(parentSize, parentPivot, t->parent());
        size = rt->size();
        pivot = rt->pivot();
        local = rt->rect();
    }
    Matrix4x4 world = parentWorld * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    // Listed before the children are visited, which puts a parent behind its children.
    if (graphic) P().nodes.push_back({go, graphic, world, local, alpha, blocks});
    for (Transform* c : t->children())
        Visit(c, world, size, pivot, alpha, blocks);
}

/// Lays out every canvas and lists its drawn graphics in drawing order.
void RunPass() {
    auto& p = P();
    p.nodes.clear();
    Canvas::AllInDrawOrder(p.canvases);
    for (Canvas* canvas : p.canvases) {
        if (!canvas->isActiveAndEnabled()) continue;
        canvas->PlaceOnScreen();
        Transform* t = canvas->transform();
        float alpha = 1;
        bool blocks = true;
        // Visit starts at the canvas's children, so a group on the canvas object itself has to be
        // applied here.
        if (auto* g = canvas->GetComponent<CanvasGroup>(); g && g->enabled()) {
            alpha = g->alpha;
            blocks = g->blocksRaycasts;
        }
        if (!(alpha > 0)) continue;
        Matrix4x4 world = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        Vector2 size = canvas->size();
        for (Transform* c : t->children())
            Visit(c, world, size, {0.5f, 0.5f}, alpha, blocks);
    }
}

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

bool QuadContains(const Vector2 (&c)[4], Vector2 p) {
    // Works for either winding (a widget mirrored by a negative scale); a flat quad has no inside.
    if (std::fabs(Cross(c[2] - c[0], c[3] - c[1])) < 1e-6f) return false;
    // The point is inside when it lies on the same side of all four edges. For a square from (0,0)
    // to (10,10), the point (5,5) gives 50 at each edge, while (15,5) gives 50 at the first and
    // -50 at the second and is outside. A point exactly on an edge gives 0 there, which counts for
    // neither side, so the border is part of the quad.
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        float s = Cross(c[(i + 1) % 4] - c[i], p - c[i]);
        if (s > 0) anyPositive = true;
        if (s < 0) anyNegative = true;
    }
    return !(anyPositive && anyNegative);
}

void WorldCorners(const Matrix4x4& m, const Rect& r, Vector2 (&out)[4]) {
    const Vector3 local[4] = {
        {r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x, r.y + r.height, 0}};
    for (int i = 0; i < 4; ++i)
        out[i] = m.MultiplyPoint3x4(local[i]).xy();
}

/// The topmost hit of the last pass.
GameObject* RaycastNodes(Vector2 point) {
    auto& nodes = P().nodes;
    // Runs from the last drawn node to the first; the decrement inside the test lets the unsigned
    // index stop after 0.
    for (size_t i = nodes.size(); i-- > 0;) {
        const Node& n = nodes[i];
        // A graphic that does not take hits is passed over, so the point can still reach whatever
        // lies behind it.
        if (!n.blocksRaycasts || !n.graphic->raycastTarget) continue;
        Vector2 corners[4];
        WorldCorners(n.world, n.local, corners);
        if (QuadContains(corners, point)) return n.object;
    }
    return nullptr;
}

/// The nearest enabled Selectable at or above a hit object.
Selectable* HandlerOf(GameObject* hit) {
    // A disabled Selectable does not end the climb, but an enabled one that is not interactable
    // does, so it takes the press instead of an ancestor.
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

}  // namespace

/// Pointer presses, drags and releases, one record per pointer that is down.
class GuiEvents {
  public:
    // The press position stays fixed for the whole press and goes out with every event, while the
    // last position tells whether the pointer has moved. A record whose handle reads null is
    // dropped when the frame's events are done.
    struct Pointer {
        int id = 0;
        Handle<Selectable> pressed;
        Vector2 pressPosition{};
        Vector2 lastPosition{};
        bool seen = false;
    };

    static GuiEvents& Get() {
        static GuiEvents e;
        return e;
    }

    void Frame() {
        // Widgets may have moved since the last frame, so its layout is not reused.
        passFresh_ = false;
        if (Input::touchSupported()) {
            for (auto& p : pointers_)
                p.seen = false;
            for (int i = 0; i < Input::touchCount(); ++i) {
                Touch t = Input::GetTouch(i);
                Pointer& p = Record(t.fingerId);
                p.seen = true;
                switch (t.phase) {
                    case TouchPhase::Began:
                        Down(p, t.position);
                        break;
                    case TouchPhase::Moved:
                    case TouchPhase::Stationary:
                        Held(p, t.position);
                        break;
                    case TouchPhase::Ended:
                        Up(p, t.position, true);
                        break;
                    case TouchPhase::Canceled:
                        Up(p, t.position, false);
                        break;
                }
            }
            // A finger that vanished without an end (input reset, mode switch) clicks nothing.
            for (auto& p : pointers_)
                if (!p.seen) Up(p, p.lastPosition, false);
        } else {
            Vector2 pos = Input::mousePosition().xy();
            Pointer& p = Record(Input::MOUSE_POINTER);
            if (Input::GetMouseButtonDown(0))
                Down(p, pos);
            else if (Input::GetMouseButtonUp(0))
                Up(p, pos, true);
            else if (Input::GetMouseButton(0))
                Held(p, pos);
            // Fingers left over from touch mode are let go without a click.
            for (auto& q : pointers_)
                if (q.id != Input::MOUSE_POINTER) Up(q, q.lastPosition, false);
        }
        // Record adds an entry for every pointer it is asked about, including a mouse with no
        // button down, so entries that hold no press are removed here.
        std::erase_if(pointers_, [](const Pointer& p) { return !p.pressed; });
    }

    void Clear() { pointers_.clear(); }

  private:
    // Finds or creates the record of a pointer. Adding one may move the vector's storage, so a
    // returned reference must not be used after the next call.
    Pointer& Record(int id) {
        for (auto& p : pointers_)
            if (p.id == id) return p;
        pointers_.push_back({});
        pointers_.back().id = id;
        return pointers_.back();
    }
    Selectable* HandlerAt(Vector2 pos) {
        // Handlers run game code that may show, hide or move widgets: lay out again after them.
        if (!passFresh_) {
            RunPass();
            passFresh_ = true;
        }
        return HandlerOf(RaycastNodes(pos));
    }
    void Down(Pointer& p, Vector2 pos) {
        Up(p, p.lastPosition, false);  // a press that never saw its release
        p.lastPosition = p.pressPosition = pos;
        Selectable* s = HandlerAt(pos);
        // The handle stays empty here, so the later release of this pointer does nothing.
        if (!s || !s->IsInteractable()) return;
        p.pressed = Handle<Selectable>(s);
        // Counts the pointers holding this widget, as several fingers may press the same one.
        ++s->pressCount_;
        s->pointerInside_ = true;
        // Cleared before the handler runs, so the next hit test sees whatever it changes.
        passFresh_ = false;
        s->OnPointerDown({p.id, pos, p.pressPosition});
    }
    void Held(Pointer& p, Vector2 pos) {
        Selectable* s = p.pressed.Get();
        if (!s) return;
        // Tested even when the pointer rests, because the widget may have moved away beneath it;
        // the drag event below is sent only on movement.
        s->pointerInside_ = HandlerAt(pos) == s;
        if (pos == p.lastPosition) return;
        p.lastPosition = pos;
        passFresh_ = false;
        s->OnDrag({p.id, pos, p.pressPosition});
    }
    // Ends a press. The widget hears OnPointerUp in every case, and a click follows only if the
    // release may click and lands on the same handler.
    void Up(Pointer& p, Vector2 pos, bool mayClick) {
        Selectable* s = p.pressed.Get();
        p.pressed.reset();
        if (!s) return;
        // The hit test comes before OnPointerUp, so a handler that moves or hides widgets does not
        // change where the release landed.
        Selectable* under = mayClick ? HandlerAt(pos) : nullptr;
        // With two fingers on a widget, lifting the first leaves the count at 1 and the inside
        // flag untouched; lifting the second clears both.
        if (--s->pressCount_ <= 0) {
            s->pressCount_ = 0;
            s->pointerInside_ = false;
        }
        // OnPointerUp may destroy the widget, so this handle is checked before s is used again.
        Handle<Selectable> keep(s);
        PointerEventData e{p.id, pos, p.pressPosition};
        passFresh_ = false;
        s->OnPointerUp(e);
        if (keep && under == s && s->IsInteractable()) s->OnPointerClick(e);
    }

    std::vector<Pointer> pointers_;
    bool passFresh_ = false;
};

void Gui::Install() {
    Runtime::AddSystem(FrameStage::Input, "gui.pointer", [] { GuiEvents::Get().Frame(); });
    // The records, nodes and canvases refer to objects of the state being reset, so none may
    // outlast it.
    Runtime::AddResetHook("gui", [] {
        GuiEvents::Get().Clear();
        P().nodes.clear();
        P().canvases.clear();
    });
    Input::SetPanelHitTest([](int pointerId) { return IsPointerOverPanel(pointerId); });
}

void Gui::UpdateLayout() {
    RunPass();
}

const GuiDrawList& Gui::BuildDrawList() {
    RunPass();
    auto& p = P();
    GuiDrawList& list = p.drawList;
    size_t count = 0;
    for (const Node& n : p.nodes) {
        GuiQuadWriter writer(list, count, n.world, n.alpha);
        n.graphic->Populate(writer, n.local);
    }
    // Removes slots left from a longer earlier build, which the writers did not overwrite.
    list.quads.resize(count);
    list.batches.clear();
    for (size_t i = 0; i < count; ++i) {
        Texture2D* tex = list.quads[i].texture.get();
        // Only neighbouring quads share a batch, since reordering would change what overlaps what.
        // Textures A, A, B, A give three batches, starting at 0, 2 and 3 with counts 2, 1 and 1;
        // untextured quads group under a null texture.
        if (list.batches.empty() || list.batches.back().texture != tex) list.batches.push_back({i, 0, tex});
        ++list.batches.back().count;
    }
    ++list.build;
    return list;
}

GameObject* Gui::Raycast(Vector2 screenPoint) {
    RunPass();
    return RaycastNodes(screenPoint);
}

bool Gui::IsPointerOverPanel(int pointerId) {
    if (pointerId == Input::MOUSE_POINTER) return Raycast(Input::mousePosition().xy()) != nullptr;
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
    }
    return false;
}

GameObject* Gui::Find(std::string_view path) {
    if (path.empty()) return nullptr;
    auto& canvases = P().canvases;
    // Refreshes only the canvas list; a lookup by name needs no layout.
    Canvas::AllInDrawOrder(canvases);
    // Topmost canvas first: that is the one a tap at the widget would reach.
    for (size_t i = canvases.size(); i-- > 0;) {
        Transform* root = canvases[i]->transform();
        if (Transform* t = root->Find(path)) return t->gameObject();
        const std::string& name = root->gameObject()->name;
        if (path == name) return root->gameObject();
        // With a canvas named "Canvas", the path "Canvas/Panel/0" looks up "Panel/0", while
        // "Canvas2/Panel" fails the slash test. The length check comes first so that the index
        // stays in range.
        if (path.size() > name.size() && path.substr(0, name.size()) == name && path[name.size()] == '/')
            if (Transform* t = root->Find(path.substr(name.size() + 1))) return t->gameObject();
    }
    return nullptr;
}

Rect Gui::ScreenRect(const GameObject* widget) {
    if (!widget) return {};
    RunPass();
    // A widget without a RectTransform yields a zero-size box at its position.
    auto* rt = widget->GetComponent<RectTransform>();
    Rect local = rt ? rt->rect() : Rect{};
    Vector2 c[4];
    WorldCorners(widget->transform()->localToWorldMatrix(), local, c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const auto& v : c) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vector2 Gui::ScreenCenter(const GameObject* widget) {
    if (!widget) return {};
    RunPass();
    auto* rt = widget->GetComponent<RectTransform>();
    Rect r = rt ? rt->rect() : Rect{};
    // The local origin is the pivot, not the middle: a 100 by 40 widget with pivot (0, 0) has its
    // centre at (50, 20).
    return widget->transform()->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0}).xy();
}

std::optional<Vector2> Gui::ScreenCenter(std::string_view path) {
    GameObject* w = Find(path);
    if (!w) return std::nullopt;
    return ScreenCenter(w);
}

bool Gui::Click(std::string_view path) {
    GameObject* w = Find(path);
    if (!w) {
        Log::Error(Str("Gui::Click: no widget at '", path, "'"));
        return false;
    }
    // Find also returns inactive widgets, which no hit test can reach, so they are refused here.
    if (!w->activeInHierarchy()) {
        Log::Error(Str("Gui::Click: widget '", path, "' is not active"));
        return false;
    }
    Vector2 at = ScreenCenter(w);
    // Reads the nodes of the pass that ScreenCenter has just run, so the two calls must stay in
    // this order.
    GameObject* top = RaycastNodes(at);
    bool onTarget = false;
    // A hit on a descendant counts too, such as a label drawn over its button.
    for (Transform* t = top ? top->transform() : nullptr; t && !onTarget; t = t->parent())
        onTarget = t->gameObject() == w;
    if (!onTarget)
        Log::Warn(
            Str("Gui::Click: '", path, "' is covered at its centre by '", top ? top->name : "nothing", "'"));
    if (Input::touchSupported()) {
        Input::QueueTouchDown(CLICK_FINGER_ID, at);
        Input::QueueTouchUp(CLICK_FINGER_ID, at);
    } else {
        Input::QueueMouseDown(0, at);
        Input::QueueMouseUp(0, at);
    }
    return true;
}

GameObject* Gui::CreateWidget(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    // Added before any other component so that it takes the slot Visit looks at first.
    go->AddComponent<RectTransform>();
    return go;
}

Canvas* Gui::CreateCanvas(std::string name) {
    GameObject* go = GameObject::Create(std::move(name));
    auto* canvas = go->AddComponent<Canvas>();
    // Placed now instead of at the first pass, because a child's RectTransform may read the
    // canvas's size before then.
    canvas->PlaceOnScreen();
    return canvas;
}

}  // namespace engine
