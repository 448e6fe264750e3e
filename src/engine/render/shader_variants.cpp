/*
 * Compiles one shader text into a program for each listed mask, with the mask's bits turned into
 * defines, and hands the programs out by mask; Get gives nullptr before BuildAll and after
 * Release.
 */
#include "engine/render/shader_variants.hpp"

#include <algorithm>

namespace engine {

// Only the pointers to the two sources are kept, so the texts must outlive every BuildAll call.
ShaderVariants::ShaderVariants(std::string name, const char* vertexSource, const char* fragmentSource,
                               std::vector<std::string> features, std::vector<unsigned> masks)
    : name_(std::move(name)),
      vertexSource_(vertexSource),
      fragmentSource_(fragmentSource),
      features_(std::move(features)),
      masks_(std::move(masks)) {}

std::string ShaderVariants::Defines(unsigned mask) const {
    std::string out;
    for (size_t i = 0; i < features_.size(); ++i)
        out += "#define " + features_[i] + ((mask >> i) & 1u ? " 1\n" : " 0\n");
    return out;
}

bool ShaderVariants::BuildAll(std::string& error) {
    Release();
    unsigned largest = 0;
    for (unsigned m : masks_)
        largest = std::max(largest, m);
    // The mask is the index, and unlisted masks stay null: masks 0, 2 and 5 give six slots, three
    // of them filled.
    programs_.resize(static_cast<size_t>(largest) + 1);
    for (unsigned m : masks_) {
        auto program = std::make_unique<ShaderProgram>();
        std::string label = name_;
        for (size_t i = 0; i < features_.size(); ++i)
            if ((m >> i) & 1u) label += " " + features_[i];
        if (!program->Build(label.c_str(), vertexSource_, fragmentSource_, error, Defines(m))) return false;
        programs_[m] = std::move(program);
    }
    return true;
}

const ShaderProgram* ShaderVariants::Get(unsigned mask) const {
    return mask < programs_.size() ? programs_[mask].get() : nullptr;
}

void ShaderVariants::Release() {
    programs_.clear();
}

}  // namespace engine
