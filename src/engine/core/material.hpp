/*
 * Keeps a material's colours, floats, textures and texture offsets in separate maps keyed by
 * property name, so one name can hold a value of each kind. Setters add or overwrite an entry,
 * getters fall back to a default, and the short colour and main-texture methods are the general
 * ones with a fixed name. Copies of a material have their own maps but share the textures, which
 * are held by shared_ptr.
 */
#pragma once
// Surface properties by name: colours ("_Color"), textures ("_MainTex") with offsets, floats.

#include <map>
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/texture2d.hpp"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
  public:
    Material() = default;
    explicit Material(std::string n) : name(std::move(n)) {}
    std::string name;
    /// Which shading the renderer uses ("Lit", "Unlit", "Liquid", …); engine renderers document theirs.
    std::string shader = "Lit";
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 2000;

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, Color c) { colors_[property] = c; }
    float GetFloat(const std::string& property) const;
    void SetFloat(const std::string& property, float v) { floats_[property] = v; }
    std::shared_ptr<Texture2D> GetTexture(const std::string& property) const;
    // A null texture is stored as an entry, which GetTexture reports just like a missing name.
    void SetTexture(const std::string& property, std::shared_ptr<Texture2D> t) {
        textures_[property] = std::move(t);
    }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 GetTextureOffset(const std::string& property) const;
    // Stored apart from the texture, so swapping the texture keeps the offset.
    void SetTextureOffset(const std::string& property, Vector2 o) { offsets_[property] = o; }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }
    bool HasColor(const std::string& property) const { return colors_.count(property) > 0; }
    bool HasFloat(const std::string& property) const { return floats_.count(property) > 0; }

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }

  private:
    // "_Color" exists from the start, so HasColor("_Color") is true before any SetColor.
    std::map<std::string, Color> colors_{{"_Color", Color::white()}};
    std::map<std::string, float> floats_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::map<std::string, Vector2> offsets_;
};

}  // namespace engine
