/*
 * Turns the JSON text of a skeleton into a SkeletonData, or into an error message.
 * SkeletonJson::read parses the text and hands the root to a Reader, which walks it once and
 * resolves names to indices or pointers as it goes. Small helpers fetch single values, fill in
 * defaults and check type and range. Content that breaks a rule throws ReadError with its place in
 * the file and ends the read, while many unsupported features leave a warning and are passed over.
 * Counters in the Reader cap keys, attachments and deform numbers.
 */
#include "skeleton/SkeletonJson.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

namespace skel {

namespace {

using Json = nlohmann::json;

// Carries the message for content that parses as JSON but breaks a rule of the format. Its own
// type lets SkeletonJson::read tell it from the parser's exceptions and word the two errors
// differently.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being below 2147483647, the largest 32-bit int, it also lets a checked number be cast to int
// without overflow, as is done for event values, hull counts and draw order offsets.
constexpr double kLargestNumber = 1e9;

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// A number of the file: finite and within the range any pose can use.
float checked(const Json& value, const std::string& what, const std::string& where) {
    if (!value.is_number()) throw ReadError(where + ": " + what + " is not a number");
    const double v = value.get<double>();
    // The range is tested on the double, before the cast: 1e300 is a finite double but does not
    // fit a float. A message built here reads like: bone "arm": "x" is out of range.
    if (!std::isfinite(v) || std::fabs(v) > kLargestNumber) throw ReadError(where + ": " + what + " is out of range");
    return float(v);
}

// A missing key gives the default, but a key that holds null goes on to checked and fails as not a
// number.
float number(const Json& object, const char* key, float defaultValue, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    return checked(*it, inQuotes(key), where);
}

// Zero passes, so a first key may stand at time 0.
float nonNegative(const Json& object, const char* key, float defaultValue, const std::string& where) {
    const float value = number(object, key, defaultValue, where);
    if (value < 0) throw ReadError(where + ": " + inQuotes(key) + " is negative");
    return value;
}

// A whole number in [0, limit).
int index(const Json& value, int limit, const std::string& what, const std::string& where) {
    const float v = checked(value, what, where);
    // 2 and 2.0 both pass, 2.5 fails. The limit itself is excluded: a limit of 4 allows 0 to 3,
    // and a limit of 0 allows nothing, as for a triangle in a mesh without points. Callers use the
    // result as a subscript without a further check.
    if (v != std::floor(v) || v < 0 || v >= float(limit)) throw ReadError(where + ": " + what + " is out of range");
    return int(v);
}

// Unlike in number and flag, null counts as a missing key here and gives the default.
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

// Gives the child list or object under a key, or a shared null value when the key is missing.
// Callers can loop over that null without a test, since a null Json is empty and its begin equals
// its end. A key that is present with another type, null included, throws.
const Json& member(const Json& object, const char* key, Json::value_t type, const std::string& where) {
    // Static, so that the reference returned for a missing key stays valid after the call.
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

// Needed for values that come out of a loop, whose type nobody has checked yet. On a value that is
// not an object, find just reports the key as missing, so a bare number in a list would otherwise
// pass for an entry full of defaults.
void requireObject(const Json& value, const std::string& where) {
    if (!value.is_object()) throw ReadError(where + " is not an object");
}

// The numbers of a list, scaled.
std::vector<float> numbers(const Json& object, const char* key, float scale, const std::string& where) {
    std::vector<float> out;
    for (const Json& v : list(object, key, where))
        out.push_back(checked(v, "a number of " + inQuotes(key), where) * scale);
    return out;
}

// "rrggbbaa" into four channels of 0 to 1.
void colour(const Json& object, const char* key, float out[4], const std::string& where) {
    // When no colour text is found, out keeps what the caller put there, so callers fill in their
    // default first. Length and digits are tested before stoi, which would throw its own exception
    // type on bad digits, one that SkeletonJson::read does not catch.
    const std::string hex = text(object, key, "", where);
    if (hex.empty()) return;
    if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw ReadError(where + ": " + inQuotes(key) + " is not a colour rrggbbaa");
    // "ff8000ff" splits into 255, 128, 0 and 255, which gives 1, about 0.502, 0 and 1.
    for (int i = 0; i < 4; ++i) out[i] = float(std::stoi(hex.substr(std::size_t(i) * 2, 2), nullptr, 16)) / 255.0f;
}

// Later spellings of what a bone takes from its parent.
struct InheritMode {
    const char* name;
    bool rotation, scale;
};
// The two flags replace inheritRotation and inheritScale of the bone. The modes that mention
// reflection get a pair of flags as well, "noScaleOrReflection" the same one as "noScale", and
// readBone adds a warning for them.
constexpr InheritMode kInheritModes[] = {
    {"normal", true, true},   {"onlyTranslation", false, false},    {"noRotationOrReflection", false, true},
    {"noScale", true, false}, {"noScaleOrReflection", true, false},
};

// What a file may hold that is read past, and how it is named.
struct Unsupported {
    const char* key;
    const char* says;
};
// Root keys that the Reader does not know are looked up here for a fitting message; one that is
// not listed still gets a general warning.
constexpr Unsupported kTopLevel[] = {
    {"transform", "transform constraints are not supported"},
    {"path", "path constraints are not supported"},
    {"physics", "physics constraints are not supported"},
};
constexpr Unsupported kAnimationKeys[] = {
    {"transform", "transform constraint keys are not supported"},
    {"path", "path constraint keys are not supported"},
    {"paths", "path constraint keys are not supported"},
    {"physics", "physics constraint keys are not supported"},
};
// Decides just the wording of the warning. Listed or not, a type that readAttachment cannot read
// becomes a placeholder of kind Unsupported.
constexpr Unsupported kAttachmentTypes[] = {
    {"linkedmesh", "linked mesh attachments are not supported"},
    {"weightedlinkedmesh", "linked mesh attachments are not supported"},
    {"path", "path attachments are not supported"},
    {"point", "point attachments are not supported"},
    {"clipping", "clipping attachments are not supported"},
};

// Null means the key is not in the table, and warnAbout then falls back on its general wording.
const char* sayingFor(const Unsupported* table, std::size_t size, const std::string& key) {
    for (std::size_t i = 0; i < size; ++i)
        if (key == table[i].key) return table[i].says;
    return nullptr;
}
// Takes the table's length from its type, so a new row needs no change elsewhere.
template <std::size_t N>
const char* sayingFor(const Unsupported (&table)[N], const std::string& key) {
    return sayingFor(table, N, key);
}

// Fills the SkeletonData it was given. It holds references to the data and to the list of
// warnings, so both must outlive it. The counters start at zero in a new object and read does not
// reset them, so one Reader serves one file.
class Reader {
public:
    Reader(SkeletonData& data, const Atlas* atlas, float scale, std::vector<std::string>& warnings)
        : m_data(data), m_atlas(atlas), m_scale(scale), m_warnings(warnings) {}

    void read(const Json& root) {
        requireObject(root, "the skeleton");
        // The block is optional; without it nothing is written to width and height.
        if (const Json& s = table(root, "skeleton", "the skeleton"); !s.is_null()) {
            m_data.width = number(s, "width", 0, "skeleton");
            m_data.height = number(s, "height", 0, "skeleton");
        }
        static const std::set<std::string> known = {"skeleton", "bones",  "slots",     "ik",
                                                    "skins",    "events", "animations"};
        for (auto it = root.begin(); it != root.end(); ++it)
            if (!known.count(it.key())) warnAbout(kTopLevel, it.key(), inQuotes(it.key()) + " is not supported");
        // The order of these calls matters, because a name is looked up in m_data at the moment it
        // is read. Slots and IK constraints name bones, skins name slots and may hold bone
        // indices, and animations name bones, slots, constraints, skins and events.
        readBones(list(root, "bones", "the skeleton"));
        readSlots(list(root, "slots", "the skeleton"));
        readIkConstraints(list(root, "ik", "the skeleton"));
        // contains comes first because the const operator[] must not be called with a missing key.
        // Neither list nor table fits here, as skins may be an object or a list; readSkins takes
        // null as no skins.
        readSkins(root.contains("skins") ? root["skins"] : Json());
        readEvents(table(root, "events", "the skeleton"));
        const Json& animations = table(root, "animations", "the skeleton");
        // nlohmann's default object type is sorted by key, so animations are added in the order of
        // their names and not in that of the file.
        for (auto it = animations.begin(); it != animations.end(); ++it) readAnimation(it.key(), it.value());
    }

private:
    void warn(const std::string& what) {
        // m_warned remembers what has been said: a feature used by a hundred attachments yields
        // one line, placed where it first came up.
        if (m_warned.insert(what).second) m_warnings.push_back(what);
    }
    template <std::size_t N>
    void warnAbout(const Unsupported (&table)[N], const std::string& key, const std::string& otherwise) {
        const char* says = sayingFor(table, key);
        warn(says ? says : otherwise);
    }

    void readBones(const Json& bones) {
        // empty is also true for the null that stands for a missing key, so an absent list and an
        // empty one both stop here.
        if (bones.empty()) throw ReadError("the skeleton has no bones");
        if (bones.size() > std::size_t(SkeletonJson::kMaxBones))
            throw ReadError("more than " + std::to_string(SkeletonJson::kMaxBones) + " bones");
        for (const Json& b : bones) readBone(b);
    }

    void readBone(const Json& b) {
        requireObject(b, "a bone");
        BoneData bone;
        bone.name = text(b, "name", "", "a bone");
        const std::string where = "bone " + inQuotes(bone.name);
        if (bone.name.empty()) throw ReadError("a bone has no name");
        if (m_data.findBone(bone.name) >= 0) throw ReadError(where + " is named twice");
        const std::string parent = text(b, "parent", "", where);
        if (!parent.empty()) {
            // findBone knows just the bones added so far, so a parent that comes later in the
            // file, or the bone itself, is refused. That keeps parents before children in
            // m_data.bones and rules out cycles.
            bone.parent = m_data.findBone(parent);
            if (bone.parent < 0) throw ReadError(where + ": parent " + inQuotes(parent) + " is not an earlier bone");
        } else if (!m_data.bones.empty()) {
            // Together with the check above this gives exactly one root, at index 0: the first
            // bone cannot name a parent, and the later ones must.
            throw ReadError(where + " has no parent; only the first bone may be the root");
        }
        // Lengths and positions take m_scale. Angles, scale factors and shear do not depend on the
        // unit of length and stay as given.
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
        bone.flipX = flag(b, "flipX", false, where);
        bone.flipY = flag(b, "flipY", false, where);
        // Read after the two flags, so "transform" wins when a bone has both. "noScale", for
        // example, sets inheritRotation to true and inheritScale to false, whatever the flags
        // said.
        if (b.contains("transform")) {
            const std::string mode = text(b, "transform", "normal", where);
            const auto* found = std::find_if(std::begin(kInheritModes), std::end(kInheritModes),
                                             [&](const InheritMode& m) { return mode == m.name; });
            if (found == std::end(kInheritModes))
                throw ReadError(where + ": \"transform\" " + inQuotes(mode) + " is unknown");
            bone.inheritRotation = found->rotation;
            bone.inheritScale = found->scale;
            if (mode.find("Reflection") != std::string::npos) warn("bone reflection modes are not supported");
        }
        m_data.addBone(std::move(bone));
    }

    void readSlots(const Json& slots) {
        if (slots.size() > std::size_t(SkeletonJson::kMaxSlots))
            throw ReadError("more than " + std::to_string(SkeletonJson::kMaxSlots) + " slots");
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
            // Opaque white, which colour leaves alone when the slot gives none.
            float c[4] = {1, 1, 1, 1};
            colour(s, "color", c, where);
            slot.r = c[0], slot.g = c[1], slot.b = c[2], slot.a = c[3];
            slot.attachmentName = text(s, "attachment", "", where);
            const std::string blend = text(s, "blend", "normal", where);
            // Additive blending can be asked for by a flag or by the blend name. Another blend
            // name leaves the choice to the flag and, unless it is "normal", adds a warning.
            slot.additive = flag(s, "additive", false, where) || blend == "additive";
            if (blend != "normal" && blend != "additive") warn("blend mode " + inQuotes(blend) + " is not supported");
            if (s.contains("dark")) warn("two-colour slots are not supported");
            m_data.addSlot(std::move(slot));
        }
    }

    // Reads a name that is itself the value, such as an entry of a list, where text does not fit
    // because it looks for a key. It throws instead of returning -1, so the result is a valid
    // index into m_data.bones.
    int boneNamed(const Json& name, const std::string& where) {
        if (!name.is_string()) throw ReadError(where + ": a bone name is not a text");
        const int bone = m_data.findBone(name.get<std::string>());
        if (bone < 0) throw ReadError(where + ": bone " + inQuotes(name.get<std::string>()) + " does not exist");
        return bone;
    }

    void readIkConstraints(const Json& constraints) {
        if (constraints.size() > std::size_t(SkeletonJson::kMaxIkConstraints))
            throw ReadError("more than " + std::to_string(SkeletonJson::kMaxIkConstraints) + " IK constraints");
        for (const Json& c : constraints) {
            requireObject(c, "an IK constraint");
            IkConstraintData ik;
            ik.name = text(c, "name", "", "an IK constraint");
            const std::string where = "IK constraint " + inQuotes(ik.name);
            if (ik.name.empty()) throw ReadError("an IK constraint has no name");
            if (m_data.findIkConstraint(ik.name) >= 0) throw ReadError(where + " is named twice");
            for (const Json& b : list(c, "bones", where)) ik.bones.push_back(boneNamed(b, where));
            // Must come before the next check, which reads both entries.
            if (ik.bones.empty() || ik.bones.size() > 2) throw ReadError(where + " needs one or two bones");
            // The pair has to be a parent and its direct child, in that order: for bones 3 and 5,
            // bone 5 must have 3 as its parent. A grandchild is refused.
            if (ik.bones.size() == 2 && m_data.bones[std::size_t(ik.bones[1])].parent != ik.bones[0])
                throw ReadError(where + ": the second bone is not a child of the first");
            // The const operator[] in the next line needs the key to exist.
            if (!c.contains("target")) throw ReadError(where + " has no target");
            ik.target = boneNamed(c["target"], where);
            if (std::find(ik.bones.begin(), ik.bones.end(), ik.target) != ik.bones.end())
                throw ReadError(where + ": the target is one of its own bones");
            ik.bendDirection = flag(c, "bendPositive", true, where) ? 1 : -1;
            ik.mix = number(c, "mix", 1, where);
            // These settings are not stored. Written out with false or 0 they ask for nothing and
            // raise no warning.
            if (flag(c, "stretch", false, where) || flag(c, "compress", false, where) ||
                number(c, "softness", 0, where) != 0)
                warn("IK stretch, compress and softness are not supported");
            m_data.addIkConstraint(std::move(ik));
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
                if (s.contains("bones") || s.contains("ik") || s.contains("transform") || s.contains("path"))
                    warn("skin bones and constraints are not supported");
                readSkin(text(s, "name", "", "a skin"), table(s, "attachments", "a skin"));
            }
        } else {
            throw ReadError("\"skins\" is neither an object nor a list");
        }
        // Set once the skins are in, and null when none is called "default". The plain pointer
        // holds because the list owns its skins through unique_ptr: when the vector grows, the
        // owners move and the skins stay in place.
        m_data.defaultSkin = m_data.findSkin("default");
    }

    void readSkin(const std::string& name, const Json& slots) {
        const std::string where = "skin " + inQuotes(name);
        // Null stands for a skin without attachments, for instance a list entry that lacks
        // "attachments". The loop below then runs zero times and an empty skin is added.
        if (!slots.is_null()) requireObject(slots, where);
        auto skin = std::make_unique<Skin>(name);
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            const int slot = m_data.findSlot(s.key());
            if (slot < 0) throw ReadError(where + ": slot " + inQuotes(s.key()) + " does not exist");
            requireObject(s.value(), where + " slot " + inQuotes(s.key()));
            for (auto a = s.value().begin(); a != s.value().end(); ++a) {
                // The counter runs on from skin to skin, so the limit covers the whole file,
                // including a skin that is dropped at the end of this method.
                if (++m_attachments > SkeletonJson::kMaxAttachments)
                    throw ReadError("more than " + std::to_string(SkeletonJson::kMaxAttachments) + " attachments");
                // The key of the file is what deform timelines use to find the attachment again;
                // its own name may differ.
                skin->add(slot, a.key(),
                          readAttachment(a.key(), a.value(), where + " attachment " + inQuotes(a.key())));
            }
        }
        // A list may give the same skin name twice. The first skin stays, as addSkin needs a free
        // name, and the later one is dropped after its content has been checked.
        if (!m_data.findSkin(name)) m_data.addSkin(std::move(skin));
    }

    std::unique_ptr<Attachment> readAttachment(const std::string& key, const Json& a, const std::string& where) {
        requireObject(a, where);
        // Names fall back in a chain: a missing "name" gives the key, and for regions and meshes a
        // missing "path" gives the name. An entry "head" with neither looks for the region "head".
        const std::string name = text(a, "name", key, where);
        const std::string type = text(a, "type", "region", where);
        if (type == "region") return readRegion(name, a, where);
        if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") return readMesh(name, type, a, where);
        if (type == "boundingbox") return readBoundingBox(name, a, where);
        warnAbout(kAttachmentTypes, type, "attachment type " + inQuotes(type) + " is not supported");
        // An unsupported type does not end the read. The placeholder keeps the entry findable in
        // the skin, and its kind stops readDeformTimelines from casting it to a vertex attachment.
        return std::make_unique<Attachment>(name, Attachment::Kind::Unsupported, type);
    }

    const AtlasRegion* findRegion(const std::string& path, const std::string& where) const {
        // Reading without an atlas is allowed, and null tells the caller so. With an atlas a
        // missing region throws, so null does not stand for a region that was not found.
        if (!m_atlas) return nullptr;
        const AtlasRegion* found = m_atlas->findRegion(path);
        if (!found) throw ReadError(where + ": region " + inQuotes(path) + " is not in the atlas");
        return found;
    }

    std::unique_ptr<Attachment> readRegion(const std::string& name, const Json& a, const std::string& where) {
        auto region = std::make_unique<RegionAttachment>(name);
        region->path = text(a, "path", name, where);
        region->x = number(a, "x", 0, where) * m_scale;
        region->y = number(a, "y", 0, where) * m_scale;
        region->scaleX = number(a, "scaleX", 1, where);
        region->scaleY = number(a, "scaleY", 1, where);
        region->rotation = number(a, "rotation", 0, where);
        // The default of 32 is scaled like a given size: at a scale of 0.5 a region without a
        // width becomes 16 wide.
        region->width = nonNegative(a, "width", 32, where) * m_scale;
        region->height = nonNegative(a, "height", 32, where) * m_scale;
        float c[4] = {1, 1, 1, 1};
        colour(a, "color", c, where);
        region->r = c[0], region->g = c[1], region->b = c[2], region->a = c[3];
        if (const AtlasRegion* found = findRegion(region->path, where)) region->setRegion(*found);
        else region->updateOffset();
        return region;
    }

    // Plain vertices when the list holds exactly two numbers a point; otherwise
    // weighted: per point a bone count and that many (bone, x, y, weight).
    void readVertices(VertexAttachment& attachment, const Json& a, int points, bool weighted,
                      const std::string& where) {
        attachment.pointCount = points;
        const Json& values = list(a, "vertices", where);
        // With weighted set the length is not consulted, because a weighted list can happen to
        // have the plain length. Four points with 0, 0, 0 and 1 bones take 1 + 1 + 1 + 5 = 8
        // numbers, as many as four pairs of x and y.
        if (!weighted && values.size() == std::size_t(points) * 2) {
            attachment.vertices = numbers(a, "vertices", m_scale, where);
            return;
        }
        const int boneCount = int(m_data.bones.size());
        std::size_t i = 0;
        // Hands out the values one by one and throws when they run out, so a bone count that
        // promises more than the list holds cannot lead past its end.
        const auto next = [&]() -> const Json& {
            if (i >= values.size()) throw ReadError(where + ": the weighted vertices end early");
            return values[i++];
        };
        for (int point = 0; point < points; ++point) {
            // The limit is one higher than for a bone index, since a point may use as many bones
            // as there are: with 3 bones the count may be 0 to 3, an index 0 to 2.
            const int count = index(next(), boneCount + 1, "a vertex's bone count", where);
            // Counts and bone indices share one vector, while weights holds triples of x, y and
            // weight. A point bound to bones 0 and 2 is listed as 2, 0, x, y, w, 2, x, y, w; it
            // adds 2, 0, 2 to bones and six numbers to weights. Code that uses these vectors has
            // to step through both together.
            attachment.bones.push_back(count);
            for (int k = 0; k < count; ++k) {
                attachment.bones.push_back(index(next(), boneCount, "a vertex's bone", where));
                attachment.weights.push_back(checked(next(), "a vertex's x", where) * m_scale);
                attachment.weights.push_back(checked(next(), "a vertex's y", where) * m_scale);
                // A share and not a length, so it is not scaled.
                attachment.weights.push_back(checked(next(), "a vertex's weight", where));
                // A weight takes three numbers in the vector, hence the factor. Testing inside the
                // loop stops an overlong list while it is being read.
                if (attachment.weights.size() > std::size_t(SkeletonJson::kMaxWeights) * 3)
                    throw ReadError(where + ": more than " + std::to_string(SkeletonJson::kMaxWeights) + " weights");
            }
        }
        // Numbers left over mean that the list was written for another count of points.
        if (i != values.size()) throw ReadError(where + ": the vertices do not match the points");
    }

    std::unique_ptr<Attachment> readMesh(const std::string& name, const std::string& type, const Json& a,
                                         const std::string& where) {
        auto mesh = std::make_unique<MeshAttachment>(name, type);
        mesh->path = text(a, "path", name, where);
        // Read first, because the count of points comes from here, two numbers a point, and the
        // vertices, triangles, hull and edges are checked against it. The scale of 1 leaves the
        // coordinates as they are.
        mesh->regionUVs = numbers(a, "uvs", 1, where);
        if (mesh->regionUVs.size() % 2) throw ReadError(where + ": \"uvs\" holds an odd count of numbers");
        const int points = int(mesh->regionUVs.size() / 2);
        if (points > SkeletonJson::kMaxMeshPoints)
            throw ReadError(where + ": more than " + std::to_string(SkeletonJson::kMaxMeshPoints) + " points");
        // Types other than "mesh" that get here must have weighted vertices; for "mesh" the length
        // of the list decides.
        readVertices(*mesh, a, points, type != "mesh", where);
        const Json& triangles = list(a, "triangles", where);
        if (triangles.size() % 3) throw ReadError(where + ": \"triangles\" is not a list of triples");
        // index keeps an entry below points, and points is at most kMaxMeshPoints. The cast to
        // unsigned short therefore loses nothing while that constant is no larger than 65536.
        for (const Json& t : triangles)
            mesh->triangles.push_back((unsigned short)index(t, points, "a triangle's point", where));
        const int hull = int(number(a, "hull", 0, where));
        if (hull < 0 || hull > points) throw ReadError(where + ": \"hull\" is out of range");
        // The file counts points, hullLength counts coordinates: a hull of 4 is stored as 8.
        mesh->hullLength = hull * 2;
        // Edge entries have twice the range of triangle entries: with 4 points they run from 0 to
        // 7, not from 0 to 3.
        for (const Json& e : list(a, "edges", where))
            mesh->edges.push_back(index(e, points * 2, "an edge's point", where));
        mesh->width = nonNegative(a, "width", 0, where) * m_scale;
        mesh->height = nonNegative(a, "height", 0, where) * m_scale;
        float c[4] = {1, 1, 1, 1};
        colour(a, "color", c, where);
        mesh->r = c[0], mesh->g = c[1], mesh->b = c[2], mesh->a = c[3];
        // Without a region the coordinates of the file are used unchanged.
        if (const AtlasRegion* found = findRegion(mesh->path, where)) mesh->setRegion(*found);
        else mesh->uvs = mesh->regionUVs;
        return mesh;
    }

    std::unique_ptr<Attachment> readBoundingBox(const std::string& name, const Json& a, const std::string& where) {
        auto box = std::make_unique<BoundingBoxAttachment>(name);
        const std::size_t numbersGiven = list(a, "vertices", where).size();
        // Without "vertexCount" the list is taken as pairs, so 8 numbers make 4 points and
        // readVertices finds the plain length. With it, a list of another length is read as
        // weighted: for a count of 4, 8 numbers are plain, while 20 can be four points with one
        // bone each.
        const bool counted = a.contains("vertexCount");
        const int points = counted ? index(a["vertexCount"], SkeletonJson::kMaxMeshPoints + 1, "\"vertexCount\"", where)
                                   : int(numbersGiven / 2);
        if (!counted && numbersGiven % 2) throw ReadError(where + ": \"vertices\" holds an odd count of numbers");
        // index has already limited a given count; this test is for one derived from the length of
        // the list.
        if (points > SkeletonJson::kMaxMeshPoints)
            throw ReadError(where + ": more than " + std::to_string(SkeletonJson::kMaxMeshPoints) + " points");
        readVertices(*box, a, points, false, where);
        return box;
    }

    void readEvents(const Json& events) {
        // The keys of a parsed object are unique, so no test for repeated names is needed, unlike
        // for bones and slots, which come as lists.
        for (auto it = events.begin(); it != events.end(); ++it) {
            const std::string where = "event " + inQuotes(it.key());
            const Json& e = it.value();
            requireObject(e, where);
            auto data = std::make_unique<EventData>();
            data->name = it.key();
            // The three values are also the defaults for keys that fire this event, see
            // readEventTimeline.
            data->intValue = int(number(e, "int", 0, where));
            data->floatValue = number(e, "float", 0, where);
            data->stringValue = text(e, "string", "", where);
            m_data.addEvent(std::move(data));
        }
    }

    static void readCurve(const Json& key, Curve& curve, const std::string& where) {
        const auto it = key.find("curve");
        // Without "curve", as with "linear", the curve stays as the key's constructor made it.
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
                v[i] = checked((*it)[i], "a number of the bezier curve", where);
            }
            // The four numbers are two control points, x before y.
            curve.cx1 = v[0], curve.cy1 = v[1], curve.cx2 = v[2], curve.cy2 = v[3];
        } else if (it->is_number()) {
            // Here "curve" is the first number and the other three have keys of their own: "curve"
            // 0.25 with "c3" 0.75 gives the points (0.25, 0) and (0.75, 1).
            curve.cx1 = checked(*it, "a number of the bezier curve", where);
            curve.cy1 = number(key, "c2", 0, where);
            curve.cx2 = number(key, "c3", 1, where);
            curve.cy2 = number(key, "c4", 1, where);
        } else {
            throw ReadError(where + ": \"curve\" is neither a name nor numbers");
        }
    }

    // Key times must not go backwards; every key of the file counts to the limit.
    float keyTime(const Json& key, float previous, const std::string& where) {
        requireObject(key, where + " key");
        // m_keys runs on through the animations, while m_duration is set back for each of them.
        if (++m_keys > SkeletonJson::kMaxKeys)
            throw ReadError("more than " + std::to_string(SkeletonJson::kMaxKeys) + " keys");
        const float time = nonNegative(key, "time", 0, where);
        // Callers pass 0 for the first key of a timeline, the lowest time nonNegative lets
        // through. Equal times are accepted.
        if (time < previous) throw ReadError(where + ": key times go backwards");
        m_duration = std::max(m_duration, time);
        return time;
    }

    void readKeys(KeyTimeline& timeline, const Json& keys, const std::string& where) {
        // The value comes straight from a loop over an object and not through list, so its type is
        // still unchecked.
        if (!keys.is_array()) throw ReadError(where + " is not a list");
        for (const Json& k : keys) {
            KeyTimeline::Key key;
            key.time = keyTime(k, timeline.keys.empty() ? 0 : timeline.keys.back().time, where);
            switch (timeline.target) {
                case KeyTimeline::Target::Rotate:
                    // Two spellings of the same number; "angle" wins when a key has both.
                    key.values[0] = k.contains("angle") ? number(k, "angle", 0, where) : number(k, "value", 0, where);
                    break;
                case KeyTimeline::Target::Translate:
                    // A translation is a length and takes m_scale, unlike the other kinds.
                    key.values[0] = number(k, "x", 0, where) * m_scale;
                    key.values[1] = number(k, "y", 0, where) * m_scale;
                    break;
                case KeyTimeline::Target::Scale:
                    // The default applies to each component by itself: a key with just "x": 2
                    // gives 2 and 1.
                    key.values[0] = number(k, "x", 1, where);
                    key.values[1] = number(k, "y", 1, where);
                    break;
                case KeyTimeline::Target::Shear:
                    key.values[0] = number(k, "x", 0, where);
                    key.values[1] = number(k, "y", 0, where);
                    break;
                case KeyTimeline::Target::Color:
                    // colour leaves the values alone when the key has none, so they must be set
                    // before it runs.
                    std::fill(key.values, key.values + 4, 1.0f);
                    colour(k, "color", key.values, where);
                    break;
            }
            readCurve(k, key.curve, where);
            timeline.keys.push_back(key);
        }
    }

    void readFlipKeys(FlipTimeline& timeline, const Json& keys, const std::string& where) {
        if (!keys.is_array()) throw ReadError(where + " is not a list");
        for (const Json& k : keys) {
            timeline.times.push_back(keyTime(k, timeline.times.empty() ? 0 : timeline.times.back(), where));
            // The value stands under the name of the axis: "flipX" keys hold "x", "flipY" keys
            // hold "y". times and flips grow together, so the same position in both belongs to one
            // key.
            timeline.flips.push_back(flag(k, timeline.y ? "y" : "x", false, where));
        }
    }

    void readBoneTimelines(Animation& animation, const Json& bones, const std::string& where) {
        static const std::pair<const char*, KeyTimeline::Target> kinds[] = {
            {"rotate", KeyTimeline::Target::Rotate},
            {"translate", KeyTimeline::Target::Translate},
            {"scale", KeyTimeline::Target::Scale},
            {"shear", KeyTimeline::Target::Shear},
        };
        for (auto b = bones.begin(); b != bones.end(); ++b) {
            const int bone = m_data.findBone(b.key());
            const std::string boneWhere = where + " bone " + inQuotes(b.key());
            if (bone < 0) throw ReadError(boneWhere + " does not exist");
            requireObject(b.value(), boneWhere);
            for (auto t = b.value().begin(); t != b.value().end(); ++t) {
                const std::string& name = t.key();
                const auto kind =
                    std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return name == k.first; });
                if (kind != std::end(kinds)) {
                    auto timeline = std::make_unique<KeyTimeline>(kind->second, bone);
                    readKeys(*timeline, t.value(), boneWhere + " " + name);
                    animation.timelines.push_back(std::move(timeline));
                } else if (name == "flipX" || name == "flipY") {
                    auto timeline = std::make_unique<FlipTimeline>(bone, name == "flipY");
                    readFlipKeys(*timeline, t.value(), boneWhere + " " + name);
                    animation.timelines.push_back(std::move(timeline));
                } else {
                    // The keys of such a timeline are not read, so they count neither towards the
                    // key limit nor towards the duration.
                    warn("bone keys " + inQuotes(name) + " are not supported");
                }
            }
        }
    }

    void readSlotTimelines(Animation& animation, const Json& slots, const std::string& where) {
        for (auto s = slots.begin(); s != slots.end(); ++s) {
            const int slot = m_data.findSlot(s.key());
            const std::string slotWhere = where + " slot " + inQuotes(s.key());
            if (slot < 0) throw ReadError(slotWhere + " does not exist");
            requireObject(s.value(), slotWhere);
            // This loop just raises warnings; the two known names are fetched below.
            for (auto t = s.value().begin(); t != s.value().end(); ++t)
                if (t.key() != "color" && t.key() != "attachment")
                    warn("slot keys " + inQuotes(t.key()) + " are not supported");
            if (const auto it = s.value().find("color"); it != s.value().end()) {
                auto timeline = std::make_unique<KeyTimeline>(KeyTimeline::Target::Color, slot);
                readKeys(*timeline, *it, slotWhere + " color");
                animation.timelines.push_back(std::move(timeline));
            }
            const Json& keys = list(s.value(), "attachment", slotWhere);
            // Skips the attachment timeline alone, as a colour timeline for this slot has already
            // been added above.
            if (keys.empty()) continue;
            auto timeline = std::make_unique<AttachmentTimeline>(slot);
            for (const Json& k : keys) {
                // One entry goes into times and one into names for each key, which keeps the two
                // in step.
                timeline->times.push_back(keyTime(k, timeline->times.empty() ? 0 : timeline->times.back(), slotWhere));
                timeline->names.push_back(text(k, "name", "", slotWhere));
            }
            animation.timelines.push_back(std::move(timeline));
        }
    }

    void readIkTimelines(Animation& animation, const Json& constraints, const std::string& where) {
        for (auto c = constraints.begin(); c != constraints.end(); ++c) {
            const int constraint = m_data.findIkConstraint(c.key());
            const std::string ikWhere = where + " IK constraint " + inQuotes(c.key());
            if (constraint < 0) throw ReadError(ikWhere + " does not exist");
            if (!c.value().is_array()) throw ReadError(ikWhere + " is not a list");
            auto timeline = std::make_unique<IkTimeline>(constraint);
            for (const Json& k : c.value()) {
                IkTimeline::Key key;
                key.time = keyTime(k, timeline->keys.empty() ? 0 : timeline->keys.back().time, ikWhere);
                // Missing values fall back on a mix of 1 and a positive bend, not on what the
                // constraint itself was given in readIkConstraints.
                key.mix = number(k, "mix", 1, ikWhere);
                key.bendDirection = flag(k, "bendPositive", true, ikWhere) ? 1 : -1;
                readCurve(k, key.curve, ikWhere);
                timeline->keys.push_back(key);
            }
            animation.timelines.push_back(std::move(timeline));
        }
    }

    // skin -> slot -> attachment -> keys of vertices from an offset; the rest
    // of a key stays at the setup pose.
    void readDeformTimelines(Animation& animation, const Json& skins, const std::string& where) {
        for (auto s = skins.begin(); s != skins.end(); ++s) {
            const Skin* skin = m_data.findSkin(s.key());
            const std::string skinWhere = where + " deform skin " + inQuotes(s.key());
            if (!skin) throw ReadError(skinWhere + " does not exist");
            requireObject(s.value(), skinWhere);
            for (auto sl = s.value().begin(); sl != s.value().end(); ++sl) {
                const int slot = m_data.findSlot(sl.key());
                const std::string slotWhere = skinWhere + " slot " + inQuotes(sl.key());
                if (slot < 0) throw ReadError(slotWhere + " does not exist");
                requireObject(sl.value(), slotWhere);
                for (auto a = sl.value().begin(); a != sl.value().end(); ++a) {
                    const std::string attachmentWhere = slotWhere + " attachment " + inQuotes(a.key());
                    // Skin stores attachments by slot index and key, so the slot's name has to be
                    // resolved first.
                    const Attachment* attachment = skin->get(slot, a.key());
                    if (!attachment) throw ReadError(attachmentWhere + " does not exist");
                    // The static_cast below checks nothing at run time, so the kind has to be
                    // tested here. Regions and the placeholders of unsupported types end the read
                    // at this point.
                    if (attachment->kind != Attachment::Kind::Mesh && attachment->kind != Attachment::Kind::BoundingBox)
                        throw ReadError(attachmentWhere + " has no vertices to deform");
                    animation.timelines.push_back(readDeformKeys(
                        slot, static_cast<const VertexAttachment&>(*attachment), a.value(), attachmentWhere));
                }
            }
        }
    }

    std::unique_ptr<Timeline> readDeformKeys(int slot, const VertexAttachment& attachment, const Json& keys,
                                             const std::string& where) {
        if (!keys.is_array()) throw ReadError(where + " is not a list");
        // Gets the address of the attachment, not a copy. The attachment belongs to a skin in
        // m_data, so that skin must stay as long as the timeline is used.
        auto timeline = std::make_unique<DeformTimeline>(slot, &attachment);
        const std::size_t length = std::size_t(attachment.getDeformLength());
        for (const Json& k : keys) {
            DeformTimeline::Key key;
            key.time = keyTime(k, timeline->keys.empty() ? 0 : timeline->keys.back().time, where);
            // A key is charged with the full length, because it stores that many numbers however
            // few are given: moving one point of an attachment of length 1000 still costs 1000.
            // The test comes before the memory is taken.
            m_deformNumbers += long(length);
            if (m_deformNumbers > SkeletonJson::kMaxDeformNumbers)
                throw ReadError("more than " + std::to_string(SkeletonJson::kMaxDeformNumbers) + " deform numbers");
            key.vertices.assign(length, 0.0f);
            const std::vector<float> given = numbers(k, "vertices", m_scale, where);
            const float offset = nonNegative(k, "offset", 0, where);
            // The offset counts numbers, not points. With a length of 8, an offset of 2 and four
            // given numbers fill positions 2 to 5; an offset of 6 would need 10 positions and
            // throws.
            if (offset != std::floor(offset) || std::size_t(offset) + given.size() > length)
                throw ReadError(where + ": the keyed vertices leave the attachment's");
            std::copy(given.begin(), given.end(), key.vertices.begin() + std::ptrdiff_t(offset));
            // For plain vertices the key ends up holding positions: a setup x of 10 and a given 3
            // make 13, and a number not given keeps its setup value. For weighted vertices the key
            // keeps the differences, 0 where nothing was given.
            if (!attachment.isWeighted())
                for (std::size_t i = 0; i < length; ++i) key.vertices[i] += attachment.vertices[i];
            readCurve(k, key.curve, where);
            timeline->keys.push_back(std::move(key));
        }
        return timeline;
    }

    void readEventTimeline(Animation& animation, const Json& keys, const std::string& where) {
        if (keys.empty()) return;
        auto timeline = std::make_unique<EventTimeline>();
        for (const Json& k : keys) {
            Event e;
            e.time = keyTime(k, timeline->keys.empty() ? 0 : timeline->keys.back().time, where);
            const std::string name = text(k, "name", "", where);
            e.data = m_data.findEvent(name);
            // Must come before the next lines, which take their defaults from the declared event:
            // a key without "int" gets the declared number.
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
            // times and orders stay in step, one entry of each for a key.
            timeline->orders.push_back(drawOrder(list(k, "offsets", where), where));
        }
        animation.timelines.push_back(std::move(timeline));
    }

    // Slots named with an offset move by it; the others keep their order in the gaps.
    std::vector<int> drawOrder(const Json& offsets, const std::string& where) {
        // The result is empty here and not the unchanged order, so an entry of the timeline's
        // orders is either empty or holds one slot index per draw position.
        if (offsets.empty()) return {};
        const int count = int(m_data.slots.size());
        // order is addressed by draw position and holds slot indices, with -1 for a position still
        // free. unchanged collects the slots without an offset, lowest index first.
        std::vector<int> order(std::size_t(count), -1), unchanged;
        int original = 0;
        for (const Json& o : offsets) {
            requireObject(o, where + " offset");
            const std::string name = text(o, "slot", "", where);
            const int slot = m_data.findSlot(name);
            // original is one past the last slot handled, so this one test catches an unknown
            // name, which gives -1, a slot listed twice and a slot listed after a later one.
            if (slot < original) throw ReadError(where + ": slot " + inQuotes(name) + " is unknown or out of order");
            while (original != slot) unchanged.push_back(original++);
            // With four slots and slot 0 moved by 2, the target is position 2, which gives -1, -1,
            // 0, -1 and leaves 1, 2, 3 in unchanged. Filling the gaps from the back then gives 1,
            // 2, 0, 3.
            const int target = original + int(number(o, "offset", 0, where));
            if (target < 0 || target >= count || order[std::size_t(target)] != -1)
                throw ReadError(where + ": the offset of slot " + inQuotes(name) + " leaves the draw order");
            order[std::size_t(target)] = original++;
        }
        while (original < count) unchanged.push_back(original++);
        // A taken position is refused above, so there are as many gaps as unchanged slots and back
        // is not called on an empty vector. Going backwards lets pop_back take them from the
        // highest index down.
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
        static const std::set<std::string> known = {"bones",  "slots",  "ik",        "ffd",
                                                    "deform", "events", "drawOrder", "draworder"};
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!known.count(it.key()))
                warnAbout(kAnimationKeys, it.key(), "animation keys " + inQuotes(it.key()) + " are not supported");
        auto animation = std::make_unique<Animation>();
        animation->name = name;
        // keyTime raises this to the latest key time seen, so it has to go back to 0 before the
        // first timeline is read. An animation without keys gets a duration of 0.
        m_duration = 0;
        readBoneTimelines(*animation, table(a, "bones", where), where);
        readSlotTimelines(*animation, table(a, "slots", where), where);
        readIkTimelines(*animation, table(a, "ik", where), where);
        // Both spellings are read alike, and "ffd" wins when an animation has both, as "drawOrder"
        // wins over "draworder" below.
        readDeformTimelines(*animation, table(a, a.contains("ffd") ? "ffd" : "deform", where), where);
        readEventTimeline(*animation, list(a, "events", where), where + " events");
        const char* drawOrderKey = a.contains("drawOrder") ? "drawOrder" : "draworder";
        readDrawOrderTimeline(*animation, list(a, drawOrderKey, where), where + " draw order");
        // Complete only after the last of the timelines above has been read.
        animation->duration = m_duration;
        if (!m_data.findAnimation(name)) m_data.addAnimation(std::move(animation));
    }

    SkeletonData& m_data;
    const Atlas* m_atlas;
    float m_scale;
    std::vector<std::string>& m_warnings;
    std::set<std::string> m_warned;
    float m_duration = 0;
    // This counter and the two below are not reset during a read, so their limits hold for the
    // whole file and not for a single animation or skin.
    int m_keys = 0;
    int m_attachments = 0;
    long m_deformNumbers = 0;
};

}  // namespace

// Returns null on failure, with the reason in m_error; after a success m_error is empty. Warnings
// gathered before a failure stay in m_warnings, while the half-filled data is freed on return.
std::unique_ptr<SkeletonData> SkeletonJson::read(std::string_view json, const std::string& fileName) {
    m_error.clear();
    m_warnings.clear();
    auto data = std::make_unique<SkeletonData>();
    try {
        // The parsed tree is gone when this block ends, so nothing stored in the data may refer to
        // it; the Reader copies the texts and numbers it keeps.
        const Json root = Json::parse(json.begin(), json.end());
        Reader(*data, m_atlas, scale, m_warnings).read(root);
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
