#pragma once
// A small character for the skeleton tests: a body with a head and a belt on a
// red page, an arm and a hand on a green page, so that the slots change page
// four times; "wave" turns the arm from pointing right to pointing up.
#include <string>

#include "support/media/graphics_env.h"

namespace spinetest {

constexpr uint32_t kRed = 0xFFE04040, kGreen = 0xFF40C040;

inline const char* kAtlas = R"(
red.png
size: 64,64
format: RGBA8888
filter: Nearest,Nearest
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 32, 32
  orig: 32, 32
  offset: 0, 0
  index: -1
head
  rotate: false
  xy: 32, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
belt
  rotate: false
  xy: 0, 32
  size: 32, 8
  orig: 32, 8
  offset: 0, 0
  index: -1

green.png
size: 64,64
format: RGBA8888
filter: Nearest,Nearest
repeat: none
arm
  rotate: false
  xy: 0, 0
  size: 40, 10
  orig: 40, 10
  offset: 0, 0
  index: -1
hand
  rotate: false
  xy: 0, 16
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// Extra slots and attachments are spliced in by tests that need them.
inline std::string skeletonJson(const std::string& extraSlots = "", const std::string& extraAttachments = "") {
    return R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root"},
    {"name": "arm", "parent": "body", "x": 10, "y": 20, "length": 40},
    {"name": "head", "parent": "body", "y": 30}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "arm", "bone": "arm", "attachment": "arm"},
    {"name": "head", "bone": "head", "attachment": "head"},
    {"name": "belt", "bone": "body", "attachment": "belt"},
    {"name": "hand", "bone": "arm", "attachment": "hand"})" +
           extraSlots + R"(
  ],
  "skins": {"default": {
    "body": {"body": {"width": 32, "height": 32}},
    "arm": {"arm": {"x": 20, "width": 40, "height": 10}},
    "head": {"head": {"width": 16, "height": 16}},
    "belt": {"belt": {"y": -8, "width": 32, "height": 8}},
    "hand": {"hand": {"x": 44, "width": 8, "height": 8}})" +
           extraAttachments + R"(
  }},
  "events": {"hit": {}},
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
             "events": [{"time": 0.5, "name": "hit"}]},
    "rest": {"bones": {"arm": {"rotate": [{"time": 0, "angle": -90}, {"time": 0.5, "angle": -90}]}}}
  }
})";
}

inline void writeCharacter(testsupport::GraphicsEnv& env, const std::string& base, const std::string& json) {
    env.writeFile("sprite", base + ".json", std::vector<uint8_t>(json.begin(), json.end()));
    const std::string atlas = kAtlas;
    env.writeFile("sprite", base + ".atlas", std::vector<uint8_t>(atlas.begin(), atlas.end()));
    env.writePng("sprite", "red.png", testsupport::solid(64, 64, kRed), 64, 64);
    env.writePng("sprite", "green.png", testsupport::solid(64, 64, kGreen), 64, 64);
}

}  // namespace spinetest
