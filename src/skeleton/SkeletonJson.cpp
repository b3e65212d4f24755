#include "skeleton/SkeletonJson.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

namespace skel {

namespace {

using Json = nlohmann::json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

float number(const Json& object, const char* key, float defaultValue, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    if (!it->is_number()) throw ReadError(where + ": " + inQuotes(key) + " is not a number");
    const double value = it->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        throw ReadError(where + ": " + inQuotes(key) + " is out of range");
    return float(value);
}

float nonNegative(const Json& object, const char* key, float defaultValue, const std::string& where) {
    const float value = number(object, key, defaultValue, where);
    if (value < 0) throw ReadError(where + ": " + inQuotes(key) + " is negative");
    return value;
}

std::string text(const Json& object, const char* key, const std::string& defaultValue, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return defaultValue;
    if (!it->is_string()) throw ReadError(where + ": " + inQuotes(key) + " is not a text");
    return it->get<std::string>();
}

bool flag(const Json& object, const char* key, bool defaultValue, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    if (!it->is_boolean()) throw ReadError(where + ": " + inQuotes(key) + " is not true or false");
    return it->get<bool>();
}

const Json& member(const Json& object, const char* key, Json::value_t type, const std::string& where) {
    static const Json none;
    const auto it = object.find(key);
    if (it == object.end()) return none;
    if (it->type() != type)
        throw ReadError(where + ": " + inQuotes(key) +
                        (type == Json::value_t::array ? " is not a list" : " is not an object"));
    return *it;
}

const Json& list(const Json& object, const char* key, const std::string& where) {
    return member(object, key, Json::value_t::array, where);
}
const Json& table(const Json& object, const char* key, const std::string& where) {
    return member(object, key, Json::value_t::object, where);
}

void requireObject(const Json& value, const std::string& where) {
    if (!value.is_object()) throw ReadError(where + " is not an object");
}

// "rrggbbaa" into four channels of 0 to 1.
void colour(const Json& object, const char* key, float out[4], const std::string& where) {
    const std::string hex = text(object, key, "", where);
    if (hex.empty()) return;
    if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw ReadError(where + ": " + inQuotes(key) + " is not a colour rrggbbaa");
    for (int i = 0; i < 4; ++i) out[i] = float(std::stoi(hex.substr(std::size_t(i) * 2, 2), nullptr, 16)) / 255.0f;
}

class Reader {
public:
    Reader(SkeletonData& data, const Atlas* atlas, float scale) : m_data(data), m_atlas(atlas), m_scale(scale) {}

    void read(const Json& root) {
        requireObject(root, "the skeleton");
        if (const Json& s = table(root, "skeleton", "the skeleton"); !s.is_null()) {
            m_data.width = number(s, "width", 0, "skeleton");
            m_data.height = number(s, "height", 0, "skeleton");
        }
        readBones(list(root, "bones", "the skeleton"));
        readSlots(list(root, "slots", "the skeleton"));
        readSkins(root.contains("skins") ? root["skins"] : Json());
        readEvents(table(root, "events", "the skeleton"));
        const Json& animations = table(root, "animations", "the skeleton");
        for (auto it = animations.begin(); it != animations.end(); ++it) readAnimation(it.key(), it.value());
    }

private:
    void readBones(const Json& bones) {
        if (bones.empty()) throw ReadError("the skeleton has no bones");
        for (const Json& b : bones) {
            requireObject(b, "a bone");
            BoneData bone;
            bone.name = text(b, "name", "", "a bone");
            const std::string where = "bone " + inQuotes(bone.name);
            if (bone.name.empty()) throw ReadError("a bone has no name");
            if (m_data.findBone(bone.name) >= 0) throw ReadError(where + " is named twice");
            const std::string parent = text(b, "parent", "", where);
            if (!parent.empty()) {
                bone.parent = m_data.findBone(parent);
                if (bone.parent < 0)
                    throw ReadError(where + ": parent " + inQuotes(parent) + " is not an earlier bone");
            } else if (!m_data.bones.empty()) {
                throw ReadError(where + " has no parent; only the first bone may be the root");
            }
            bone.length = nonNegative(b, "length", 0, where) * m_scale;
            bone.x = number(b, "x", 0, where) * m_scale;
            bone.y = number(b, "y", 0, where) * m_scale;
            bone.rotation = number(b, "rotation", 0, where);
            bone.scaleX = number(b, "scaleX", 1, where);
            bone.scaleY = number(b, "scaleY", 1, where);
            bone.shearX = number(b, "shearX", 0, where);
            bone.shearY = number(b, "shearY", 0, where);
            bone.inheritScale = flag(b, "inheritScale", true, where);
            bone.inheritRotation = flag(b, "inheritRotation", true, where);
            m_data.bones.push_back(bone);
        }
    }

    void readSlots(const Json& slots) {
        for (const Json& s : slots) {
            requireObject(s, "a slot");
            SlotData slot;
            slot.name = text(s, "name", "", "a slot");
            const std::string where = "slot " + inQuotes(slot.name);
            if (slot.name.empty()) throw ReadError("a slot has no name");
            if (m_data.findSlot(slot.name) >= 0) throw ReadError(where + " is named twice");
            const std::string bone = text(s, "bone", "", where);
            slot.bone = m_data.findBone(bone);
            if (slot.bone < 0) throw ReadError(where + ": bone " + inQuotes(bone) + " does not exist");
            float c[4] = {1, 1, 1, 1};
            colour(s, "color", c, where);
            slot.r = c[0], slot.g = c[1], slot.b = c[2], slot.a = c[3];
            slot.attachmentName = text(s, "attachment", "", where);
            slot.additive = flag(s, "additive", false, where) || text(s, "blend", "normal", where) == "additive";
            m_data.slots.push_back(slot);
        }
    }

    // Skins as an object of skin name to slots, or as a list of {name, attachments}.
    void readSkins(const Json& skins) {
        if (skins.is_null()) return;
        if (skins.is_object()) {
            for (auto it = skins.begin(); it != skins.end(); ++it) readSkin(it.key(), it.value());
        } else if (skins.is_array()) {
            for (const Json& s : skins) {
                requireObject(s, "a skin");
                readSkin(text(s, "name", "", "a skin"), table(s, "attachments", "a skin"));
            }
        } else {
            throw ReadError("\"skins\" is neither an object nor a list");
        }
        m_data.defaultSkin = m_data.findSkin("default");
    }

    void readSkin(const std::string& name, const Json& slots) {
        const std::string where = "skin " + inQuotes(name);
        if (!slots.is_null()) requireObject(slots, where);
        auto skin = std::make_unique<Skin>(name);
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            const int slot = m_data.findSlot(s.key());
            if (slot < 0) throw ReadError(where + ": slot " + inQuotes(s.key()) + " does not exist");
            requireObject(s.value(), where + " slot " + inQuotes(s.key()));
            for (auto a = s.value().begin(); a != s.value().end(); ++a)
                skin->add(slot, a.key(),
                          readAttachment(a.key(), a.value(), where + " attachment " + inQuotes(a.key())));
        }
        m_data.skins.push_back(std::move(skin));
    }

    std::unique_ptr<Attachment> readAttachment(const std::string& key, const Json& a, const std::string& where) {
        requireObject(a, where);
        const std::string name = text(a, "name", key, where);
        const std::string type = text(a, "type", "region", where);
        if (type != "region") return std::make_unique<Attachment>(name, Attachment::Kind::Unsupported, type);
        auto region = std::make_unique<RegionAttachment>(name);
        region->path = text(a, "path", name, where);
        region->x = number(a, "x", 0, where) * m_scale;
        region->y = number(a, "y", 0, where) * m_scale;
        region->scaleX = number(a, "scaleX", 1, where);
        region->scaleY = number(a, "scaleY", 1, where);
        region->rotation = number(a, "rotation", 0, where);
        region->width = nonNegative(a, "width", 32, where) * m_scale;
        region->height = nonNegative(a, "height", 32, where) * m_scale;
        float c[4] = {1, 1, 1, 1};
        colour(a, "color", c, where);
        region->r = c[0], region->g = c[1], region->b = c[2], region->a = c[3];
        if (m_atlas) {
            const AtlasRegion* found = m_atlas->findRegion(region->path);
            if (!found) throw ReadError(where + ": region " + inQuotes(region->path) + " is not in the atlas");
            region->setRegion(*found);
        } else {
            region->updateOffset();
        }
        return region;
    }

    void readEvents(const Json& events) {
        for (auto it = events.begin(); it != events.end(); ++it) {
            const std::string where = "event " + inQuotes(it.key());
            const Json& e = it.value();
            requireObject(e, where);
            auto data = std::make_unique<EventData>();
            data->name = it.key();
            data->intValue = int(number(e, "int", 0, where));
            data->floatValue = number(e, "float", 0, where);
            data->stringValue = text(e, "string", "", where);
            m_data.events.push_back(std::move(data));
        }
    }

    static void readCurve(const Json& key, Curve& curve, const std::string& where) {
        const auto it = key.find("curve");
        if (it == key.end()) return;
        if (it->is_string()) {
            if (*it == "stepped") curve.kind = Curve::Kind::Stepped;
            else if (*it != "linear")
                throw ReadError(where + ": curve " + inQuotes(it->get<std::string>()) + " is unknown");
            return;
        }
        curve.kind = Curve::Kind::Bezier;
        if (it->is_array()) {
            if (it->size() != 4) throw ReadError(where + ": a bezier curve needs four numbers");
            float v[4];
            for (std::size_t i = 0; i < 4; ++i) {
                if (!(*it)[i].is_number()) throw ReadError(where + ": a bezier curve needs four numbers");
                v[i] = (*it)[i].get<float>();
            }
            curve.cx1 = v[0], curve.cy1 = v[1], curve.cx2 = v[2], curve.cy2 = v[3];
        } else if (it->is_number()) {
            curve.cx1 = it->get<float>();
            curve.cy1 = number(key, "c2", 0, where);
            curve.cx2 = number(key, "c3", 1, where);
            curve.cy2 = number(key, "c4", 1, where);
        } else {
            throw ReadError(where + ": \"curve\" is neither a name nor numbers");
        }
    }

    // Key times must not go backwards.
    float keyTime(const Json& key, float previous, const std::string& where) {
        requireObject(key, where + " key");
        const float time = nonNegative(key, "time", 0, where);
        if (time < previous) throw ReadError(where + ": key times go backwards");
        m_duration = std::max(m_duration, time);
        return time;
    }

    void readKeys(KeyTimeline& timeline, const Json& keys, const std::string& where) {
        if (!keys.is_array()) throw ReadError(where + " is not a list");
        for (const Json& k : keys) {
            KeyTimeline::Key key;
            key.time = keyTime(k, timeline.keys.empty() ? 0 : timeline.keys.back().time, where);
            switch (timeline.target) {
                case KeyTimeline::Target::Rotate:
                    key.values[0] = k.contains("angle") ? number(k, "angle", 0, where) : number(k, "value", 0, where);
                    break;
                case KeyTimeline::Target::Translate:
                    key.values[0] = number(k, "x", 0, where) * m_scale;
                    key.values[1] = number(k, "y", 0, where) * m_scale;
                    break;
                case KeyTimeline::Target::Scale:
                    key.values[0] = number(k, "x", 1, where);
                    key.values[1] = number(k, "y", 1, where);
                    break;
                case KeyTimeline::Target::Color:
                    std::fill(key.values, key.values + 4, 1.0f);
                    colour(k, "color", key.values, where);
                    break;
            }
            readCurve(k, key.curve, where);
            timeline.keys.push_back(key);
        }
    }

    void readBoneTimelines(Animation& animation, const Json& bones, const std::string& where) {
        static const std::pair<const char*, KeyTimeline::Target> kinds[] = {
            {"rotate", KeyTimeline::Target::Rotate},
            {"translate", KeyTimeline::Target::Translate},
            {"scale", KeyTimeline::Target::Scale},
        };
        for (auto b = bones.begin(); b != bones.end(); ++b) {
            const int bone = m_data.findBone(b.key());
            const std::string boneWhere = where + " bone " + inQuotes(b.key());
            if (bone < 0) throw ReadError(boneWhere + " does not exist");
            requireObject(b.value(), boneWhere);
            for (const auto& [name, target] : kinds) {
                const auto it = b.value().find(name);
                if (it == b.value().end()) continue;
                auto timeline = std::make_unique<KeyTimeline>(target, bone);
                readKeys(*timeline, *it, boneWhere + " " + name);
                animation.timelines.push_back(std::move(timeline));
            }
        }
    }

    void readSlotTimelines(Animation& animation, const Json& slots, const std::string& where) {
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            const int slot = m_data.findSlot(s.key());
            const std::string slotWhere = where + " slot " + inQuotes(s.key());
            if (slot < 0) throw ReadError(slotWhere + " does not exist");
            requireObject(s.value(), slotWhere);
            if (const auto it = s.value().find("color"); it != s.value().end()) {
                auto timeline = std::make_unique<KeyTimeline>(KeyTimeline::Target::Color, slot);
                readKeys(*timeline, *it, slotWhere + " color");
                animation.timelines.push_back(std::move(timeline));
            }
            const Json& keys = list(s.value(), "attachment", slotWhere);
            if (keys.empty()) continue;
            auto timeline = std::make_unique<AttachmentTimeline>(slot);
            for (const Json& k : keys) {
                timeline->times.push_back(keyTime(k, timeline->times.empty() ? 0 : timeline->times.back(), slotWhere));
                timeline->names.push_back(text(k, "name", "", slotWhere));
            }
            animation.timelines.push_back(std::move(timeline));
        }
    }

    void readEventTimeline(Animation& animation, const Json& keys, const std::string& where) {
        if (keys.empty()) return;
        auto timeline = std::make_unique<EventTimeline>();
        for (const Json& k : keys) {
            Event e;
            e.time = keyTime(k, timeline->keys.empty() ? 0 : timeline->keys.back().time, where);
            const std::string name = text(k, "name", "", where);
            e.data = m_data.findEvent(name);
            if (!e.data) throw ReadError(where + ": event " + inQuotes(name) + " is not declared");
            e.intValue = int(number(k, "int", float(e.data->intValue), where));
            e.floatValue = number(k, "float", e.data->floatValue, where);
            e.stringValue = text(k, "string", e.data->stringValue, where);
            timeline->keys.push_back(e);
        }
        animation.timelines.push_back(std::move(timeline));
    }

    void readDrawOrderTimeline(Animation& animation, const Json& keys, const std::string& where) {
        if (keys.empty()) return;
        auto timeline = std::make_unique<DrawOrderTimeline>();
        for (const Json& k : keys) {
            timeline->times.push_back(keyTime(k, timeline->times.empty() ? 0 : timeline->times.back(), where));
            timeline->orders.push_back(drawOrder(list(k, "offsets", where), where));
        }
        animation.timelines.push_back(std::move(timeline));
    }

    // Slots named with an offset move by it; the others keep their order in the gaps.
    std::vector<int> drawOrder(const Json& offsets, const std::string& where) {
        if (offsets.empty()) return {};
        const int count = int(m_data.slots.size());
        std::vector<int> order(std::size_t(count), -1), unchanged;
        int original = 0;
        for (const Json& o : offsets) {
            requireObject(o, where + " offset");
            const std::string name = text(o, "slot", "", where);
            const int slot = m_data.findSlot(name);
            if (slot < original) throw ReadError(where + ": slot " + inQuotes(name) + " is unknown or out of order");
            while (original != slot) unchanged.push_back(original++);
            const int target = original + int(number(o, "offset", 0, where));
            if (target < 0 || target >= count || order[std::size_t(target)] != -1)
                throw ReadError(where + ": the offset of slot " + inQuotes(name) + " leaves the draw order");
            order[std::size_t(target)] = original++;
        }
        while (original < count) unchanged.push_back(original++);
        for (int i = count - 1; i >= 0; --i)
            if (order[std::size_t(i)] == -1) {
                order[std::size_t(i)] = unchanged.back();
                unchanged.pop_back();
            }
        return order;
    }

    void readAnimation(const std::string& name, const Json& a) {
        const std::string where = "animation " + inQuotes(name);
        requireObject(a, where);
        auto animation = std::make_unique<Animation>();
        animation->name = name;
        m_duration = 0;
        readBoneTimelines(*animation, table(a, "bones", where), where);
        readSlotTimelines(*animation, table(a, "slots", where), where);
        readEventTimeline(*animation, list(a, "events", where), where + " events");
        const char* drawOrderKey = a.contains("drawOrder") ? "drawOrder" : "draworder";
        readDrawOrderTimeline(*animation, list(a, drawOrderKey, where), where + " draw order");
        animation->duration = m_duration;
        m_data.animations.push_back(std::move(animation));
    }

    SkeletonData& m_data;
    const Atlas* m_atlas;
    float m_scale;
    float m_duration = 0;
};

}  // namespace

std::unique_ptr<SkeletonData> SkeletonJson::read(std::string_view json, const std::string& fileName) {
    m_error.clear();
    auto data = std::make_unique<SkeletonData>();
    try {
        const Json root = Json::parse(json.begin(), json.end());
        Reader(*data, m_atlas, scale).read(root);
    } catch (const Json::exception& e) {
        m_error = fileName + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    } catch (const ReadError& e) {
        m_error = fileName + ": " + e.what();
        return nullptr;
    }
    return data;
}

}  // namespace skel
