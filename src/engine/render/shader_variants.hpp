#pragma once
// One shader text built as several programs, one per set of feature switches: each feature is a
// preprocessor name defined 0 or 1 in the program, so a program holds only the code its features
// need. Uniform switches would do the same on a GPU, but a software rasteriser runs both sides of
// every branch for every pixel, so there a switched-off feature still costs its whole price.
//
// Every variant is built by BuildAll, at start-up, so that no frame waits on a compile.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/shader_program.hpp"

namespace engine {

class ShaderVariants {
  public:
    /// `features[i]` is the name bit i of a variant's mask turns on. `masks` lists the variants
    /// the renderer uses (others are never built).
    ShaderVariants(std::string name, const char* vertexSource, const char* fragmentSource,
                   std::vector<std::string> features, std::vector<unsigned> masks);

    /// Builds every listed variant; false and `error` (naming the variant) when one fails.
    bool BuildAll(std::string& error);
    /// The program for `mask`; nullptr when it is not one of the listed variants or not built.
    const ShaderProgram* Get(unsigned mask) const;
    /// The defines `mask` makes ("#define NAME 1" per feature on, 0 per feature off).
    std::string Defines(unsigned mask) const;
    const std::vector<unsigned>& masks() const { return masks_; }
    void Release();

  private:
    std::string name_;
    const char* vertexSource_;
    const char* fragmentSource_;
    std::vector<std::string> features_;
    std::vector<unsigned> masks_;
    std::vector<std::unique_ptr<ShaderProgram>> programs_;  // by mask
};

}  // namespace engine
