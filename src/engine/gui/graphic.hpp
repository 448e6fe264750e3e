#pragma once
// Base of the widgets that draw: a colour, whether pointers hit it, and the quads it adds to the
// panel's draw list. A graphic draws over its object's RectTransform; a graphic on an object
// without one draws nothing. A disabled graphic neither draws nor is hit; its children still are.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/gui/draw_list.hpp"

namespace engine {

class RectTransform;

/// Adds quads given in a widget's own units; turns them into screen corners.
class GuiQuadWriter {
  public:
    GuiQuadWriter(GuiDrawList& list, size_t& count, const Matrix4x4& world, float alpha)
        : list_(list), count_(count), world_(world), alpha_(alpha) {}
    /// A quad over `local` (widget units) showing `uv` of `texture` (nullptr: plain colour).
    void Add(const Rect& local, const Rect& uv, const std::shared_ptr<Texture2D>& texture, Color color);
    float alpha() const { return alpha_; }
    /// Screen pixels per widget unit (the larger of the two on-screen axis scales).
    float pixelsPerUnit() const;

  private:
    GuiDrawList& list_;
    size_t& count_;
    const Matrix4x4& world_;
    float alpha_;
};

class Graphic : public Behaviour {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }

    RectTransform* rectTransform() const;
    /// The colour as drawn before canvas groups: `color` times the tint of a button that drives it.
    Color drawnColor() const;

    /// Adds this graphic's quads; `local` is its RectTransform's rectangle.
    virtual void Populate(GuiQuadWriter& out, const Rect& local) = 0;

  private:
    friend class Selectable;
    Color tint_ = Color::white();
};

}  // namespace engine
