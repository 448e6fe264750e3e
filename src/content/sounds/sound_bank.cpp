/*
 * Turns a sound's name into a clip made in code. RegisterSounds gives the resource system a
 * closure per name, the closure calls MakeSound, and MakeSound looks the name up in the table of
 * makers and keeps the result. The table, the ordered name list and the loop test spell the names
 * separately, so a new or renamed sound has to be changed in step in all that concern it.
 */
#include "content/sounds/sound_bank.hpp"

#include <functional>
#include <map>

#include "content/sounds/sound_makers.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace content {

namespace {
using Maker = std::function<std::shared_ptr<engine::AudioClip>()>;

// Built on the first call, so it does not depend on the order in which static objects are set up.
// The makers that take a variant are wrapped in lambdas that fix its number.
const std::map<std::string, Maker>& Makers() {
    using namespace sounds;
    static const std::map<std::string, Maker> makers = {
        {"bgm", MakeBgm},
        {"closeBox", MakeCloseBox},
        {"freezing1", [] { return MakeFreezing(1); }},
        {"freezing2", [] { return MakeFreezing(2); }},
        {"freezing3", [] { return MakeFreezing(3); }},
        {"shakeNut", MakeShakeNut},
        {"squeeze1", [] { return MakeSqueeze(1); }},
        {"squeeze2", [] { return MakeSqueeze(2); }},
        {"squeeze3", [] { return MakeSqueeze(3); }},
        {"squeeze4", [] { return MakeSqueeze(4); }},
        {"squeeze5", [] { return MakeSqueeze(5); }},
        {"steam1", [] { return MakeSteam(1); }},
        {"steam2", [] { return MakeSteam(2); }},
        {"zhanjiang", MakeZhanjiang},
        {"gentleWaveClip", MakeGentleWave},
        {"amibienceClip", MakeAmbience},
        {"buttonClick", MakeButtonClick},
        {"victory", MakeVictory},
        {"showModel", MakeShowModel},
    };
    return makers;
}
}  // namespace

// The order has to be written out here, because the map of makers sorts by name. A name listed
// here without a maker would still be registered, but loading it would log the error and give
// nullptr.
const std::vector<std::string>& SoundNames() {
    static const std::vector<std::string> names = {
        "bgm",           "closeBox",    "freezing1", "freezing2", "freezing3",
        "shakeNut",      "squeeze1",    "squeeze2",  "squeeze3",  "squeeze4",
        "squeeze5",      "steam1",      "steam2",    "zhanjiang", "gentleWaveClip",
        "amibienceClip", "buttonClick", "victory",   "showModel"};
    return names;
}

std::string SoundPath(const std::string& name) {
    return "Audio/" + name;
}

bool IsLoopSound(const std::string& name) {
    return name == "bgm" || name == "gentleWaveClip" || name == "amibienceClip";
}

std::shared_ptr<engine::AudioClip> MakeSound(const std::string& name) {
    // The cache shares ownership of its clips, so callers asking for one name get the same object
    // and a change made to it shows for all of them.
    static std::map<std::string, std::shared_ptr<engine::AudioClip>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto maker = Makers().find(name);
    // A failed lookup is not cached, so asking again logs again.
    if (maker == Makers().end()) {
        engine::Log::Error(engine::Str("no sound is called \"", name, "\""));
        return nullptr;
    }
    auto clip = maker->second();
    cache.emplace(name, clip);
    return clip;
}

void RegisterSounds() {
    // The closure keeps its own copy of the name, since it can be called long after this loop has
    // ended.
    for (const std::string& name : SoundNames())
        engine::Resources::Register<engine::AudioClip>(SoundPath(name), [name] { return MakeSound(name); });
}

}  // namespace content
